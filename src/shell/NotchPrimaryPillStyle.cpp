#include "shell/NotchPrimaryPillStyle.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

QColor NotchPrimaryPillStyle::fill(bool pressed, bool hovered) {
    return withAlpha(Theme::brandPrimary(), pressed ? 0.8 : hovered ? 0.92 : 1.0);
}

QSizeF NotchPrimaryPillStyle::sizeFor(QSizeF content) {
    return {content.width() + 2 * kHorizontalPadding,
            std::max(kMinHeight, content.height() + 2 * kVerticalPadding)};
}

NotchPrimaryPillButton::NotchPrimaryPillButton(QString title, std::optional<QString> trailingSymbol, QWidget* parent)
    : HoverButton(ZfButtonLabel{std::move(title), std::nullopt, std::nullopt}, parent),
      trailingSymbol_(std::move(trailingSymbol)) {
    setAccessibleName(label().title);
}

QSizeF NotchPrimaryPillButton::contentSize() const {
    const TextLine text{label().title, Theme::labelStrong(), Theme::actionInk()};
    qreal w = text.width();
    qreal h = text.height();
    if (trailingSymbol_) {
        const qreal side = Symbol::side(ZfButtonLabel::kSymbolPointSize);
        w += NotchPrimaryPillStyle::kTrailingSymbolSpacing + side;
        h = std::max(h, side);
    }
    return {w, h};
}

QSize NotchPrimaryPillButton::sizeHint() const {
    const QSizeF s = sizeFor(contentSize());
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

bool NotchPrimaryPillButton::hitButton(const QPoint& pos) const {
    const QRectF r(rect());
    return continuousRoundedRect(r, r.height() / 2).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void NotchPrimaryPillButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    painter.fillPath(continuousRoundedRect(bounds, bounds.height() / 2),
                     NotchPrimaryPillStyle::fill(isDown(), hovered()));
    const QSizeF content = contentSize();
    const qreal x = bounds.left() + std::max(0.0, (bounds.width() - content.width()) / 2);
    const TextLine text{label().title, Theme::labelStrong(), Theme::actionInk()};
    const qreal side = trailingSymbol_ ? Symbol::side(ZfButtonLabel::kSymbolPointSize) : 0;
    const qreal textRoom = std::max(0.0, std::min(text.width(), bounds.right() - x - (side > 0 ? side + NotchPrimaryPillStyle::kTrailingSymbolSpacing : 0)));
    text.paint(painter, QRectF(x, bounds.top(), textRoom, bounds.height()));
    if (trailingSymbol_)
        Symbol::paint(painter, *trailingSymbol_,
                      QRectF(x + textRoom + NotchPrimaryPillStyle::kTrailingSymbolSpacing,
                             bounds.center().y() - side / 2, side, side),
                      ZfButtonLabel::kSymbolPointSize, Theme::actionInk(), QFont::DemiBold);
}

} // namespace kv
