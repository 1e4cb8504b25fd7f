#pragma once
// The round close button of pill rows and alert cards: an "xmark" on a faint white circle that
// brightens while the pointer is over it. Its label is its tooltip and accessible name.
#include "kit/HoverButton.h"
#include "records/PlainToolTip.h"

#include <functional>

namespace kv {

class OverlayCloseButton : public HoverButton {
    Q_OBJECT
public:
    static constexpr qreal kSide = 26;
    static constexpr qreal kSymbolSize = 10;

    OverlayCloseButton(QString label, std::function<void()> action, QWidget* parent = nullptr);

    const QString& accessibleLabel() const { return label_; }
    void setLabel(const QString& label);

protected:
    QSizeF sizeFor(QSizeF content) const override;
    void paintButton(QPainter& painter, const QRectF& bounds) const override;

private:
    QString label_;
    std::function<void()> action_;
};

} // namespace kv
