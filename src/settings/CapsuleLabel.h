#pragma once
// A short plain-text label on a filled capsule, optionally led by a symbol: the "Allowed" badge and
// the muted-apps count.
#include "kit/TextLabel.h"

namespace kv {

class CapsuleLabel : public TextLabel {
    Q_OBJECT
public:
    CapsuleLabel(QString text, QFont font, QColor color, QColor fill, qreal padX = 6, qreal padY = 2,
                 QWidget* parent = nullptr);
    const QColor& fill() const { return fill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    qreal padX_, padY_;
};

} // namespace kv
