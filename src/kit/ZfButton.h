#pragma once
// A push button drawn in the toned style with a ZfButtonLabel as its content. The whole rectangle
// takes clicks. Natural width unless the style asks for the full offered width.
#include "kit/ZfButtonLabel.h"
#include "kit/ZfButtonStyle.h"

#include <QAbstractButton>

namespace kv {

class ZfButton : public QAbstractButton {
    Q_OBJECT
public:
    ZfButton(ZfButtonLabel label, ZfButtonStyle style, QWidget* parent = nullptr);

    const ZfButtonLabel& label() const { return label_; }
    const ZfButtonStyle& buttonStyle() const { return style_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZfButtonLabel label_;
    ZfButtonStyle style_;
};

} // namespace kv
