/*
 * Draws a capsule sized to its text plus padding, then lets TextLabel draw the text over it.
 */
#include "settings/CapsuleLabel.h"

#include "settings/SettingsSurface.h"

#include <QPainter>

#include <cmath>

namespace kv {

CapsuleLabel::CapsuleLabel(QString text, QFont font, QColor color, QColor fill, qreal padX, qreal padY, QWidget* parent)
    : TextLabel(std::move(text), std::move(font), std::move(color), parent), fill_(std::move(fill)), padX_(padX),
      padY_(padY) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContentsMargins(int(padX), int(padY), int(padX), int(padY));
}

QSize CapsuleLabel::sizeHint() const {
    const QSize inner = TextLabel::sizeHint();
    // Rounded up so that fractional padding never cuts into the text.
    return {int(std::ceil(inner.width() + 2 * padX_)), int(std::ceil(inner.height() + 2 * padY_))};
}

void CapsuleLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before TextLabel paints: a widget takes only one
        // active painter at a time.
        QPainter painter(this);
        paintCapsule(painter, rect(), fill_, Qt::NoBrush);
    }
    TextLabel::paintEvent(event);
}

} // namespace kv
