#include "shell/OverlayButton.h"

#include "kit/ColorMath.h"
#include "kit/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

OverlayButton::OverlayButton(const QString& title, OverlayButtonLook look, QWidget* parent)
    : HoverButton(ZfButtonLabel{title, std::nullopt, look.symbol}, parent), look_(std::move(look)) {
    setFont(look_.font);
    setFixedSize(sizeHint());
}

QSizeF OverlayButton::contentSize() const {
    const QString& title = label().title;
    qreal w = title.isEmpty() ? 0 : QFontMetricsF(look_.font).horizontalAdvance(title);
    if (look_.symbol) w += (title.isEmpty() ? 0 : look_.spacing) + Symbol::side(look_.symbolSize);
    return {w, look_.height};
}

QSizeF OverlayButton::sizeFor(QSizeF content) const {
    return {look_.width ? *look_.width : content.width() + 2 * look_.padding, look_.height};
}

QSize OverlayButton::sizeHint() const {
    const QSizeF s = sizeFor(contentSize());
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void OverlayButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    const qreal fill = (isChecked() && look_.checkedFill ? *look_.checkedFill : look_.fill) +
                       (hovered() ? 0.05 : 0) - (isDown() ? 0.03 : 0);
    const qreal r = bounds.height() / 2;
    const QRectF capsule = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    if (look_.base) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*look_.base);
        painter.drawRoundedRect(capsule, r, r);
    }
    painter.setPen(look_.borderOpacity > 0 ? QPen(withAlpha(Qt::white, look_.borderOpacity), 1) : QPen(Qt::NoPen));
    painter.setBrush(withAlpha(Qt::white, fill));
    painter.drawRoundedRect(capsule, r, r);

    const QColor ink = withAlpha(Qt::white, isEnabled() ? 1.0 : 0.45);
    const QSizeF content = contentSize();
    qreal x = bounds.center().x() - content.width() / 2;
    const QString& title = label().title;
    if (!title.isEmpty()) {
        const qreal w = QFontMetricsF(look_.font).horizontalAdvance(title);
        painter.setFont(look_.font);
        painter.setPen(ink);
        painter.drawText(QRectF(x, bounds.top(), w + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        x += w + look_.spacing;
    }
    if (look_.symbol) {
        const qreal side = Symbol::side(look_.symbolSize);
        Symbol::paint(painter, *look_.symbol, QRectF(x, bounds.center().y() - side / 2, side, side), look_.symbolSize,
                      ink, look_.symbolWeight);
    }
}

} // namespace kv
