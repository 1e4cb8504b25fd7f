/*
 * Sizes and paints two kinds of button. Each button passes its content size and its pressed and
 * hovered state to a style, which returns the size, fill and text colour; painting then lays the
 * fill first and the label over it, inset by the same padding the size was computed with.
 */
#include "kit/DockButtons.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>

namespace kv {
const QColor& DockPillButtonStyle::textColor() const { return active ? Theme::actionInk() : Theme::textPrimary(); }

// Pressed is tested before hovered, so a button held down under the pointer takes the pressed
// alpha.
QColor DockPillButtonStyle::fill(bool pressed, bool hovered) const {
    const QColor base = active ? Theme::brandPrimary() : QColor(Qt::white);
    if (active) return withAlpha(base, pressed ? 0.8 : hovered ? 0.92 : 1.0);
    return withAlpha(base, pressed ? 0.2 : hovered ? 0.14 : 0.08);
}

QSizeF DockPillButtonStyle::sizeFor(QSizeF content) const {
    // Padding widens only the width: a compact label 5 wide gives 5 + 18 = 23, raised to 26, while
    // one 40 wide gives 58.
    return {std::max(kMinSide, content.width() + 2 * horizontalPadding()), std::max(kMinSide, content.height())};
}

DockPillButton::DockPillButton(ZfButtonLabel label, DockPillButtonStyle style, QWidget* parent)
    : HoverButton(std::move(label), parent), style_(style) {}

void DockPillButton::setActive(bool active) {
    style_.active = active;
    // The size depends on compact and not on active, so a repaint is enough and no new layout is
    // needed.
    update();
}

void DockPillButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    // A radius of half the height rounds the ends fully.
    painter.fillPath(continuousRoundedRect(bounds, bounds.height() / 2), style_.fill(isDown(), hovered()));
    const qreal pad = style_.horizontalPadding();
    label().paint(painter, bounds.adjusted(pad, 0, -pad, 0), Theme::labelStrong(), style_.textColor());
}

const QColor& PanelActionStyle::textColor(bool enabled) { return enabled ? Theme::textPrimary() : Theme::textDisabled(); }

QColor PanelActionStyle::fill(bool pressed, bool hovered) {
    return withAlpha(Qt::white, pressed ? 0.17 : hovered ? 0.11 : 0.06);
}

QSizeF PanelActionStyle::sizeFor(QSizeF content) {
    return {std::max(kMinSide, content.width() + 2 * kPadding), std::max(kMinSide, content.height())};
}

PanelActionButton::PanelActionButton(ZfButtonLabel label, QWidget* parent) : HoverButton(std::move(label), parent) {}

void PanelActionButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    painter.fillPath(continuousRoundedRect(bounds, PanelActionStyle::kCornerRadius),
                     PanelActionStyle::fill(isDown(), hovered()));
    label().paint(painter, bounds.adjusted(PanelActionStyle::kPadding, 0, -PanelActionStyle::kPadding, 0),
                  Theme::labelStrong(), PanelActionStyle::textColor(isEnabled()));
}

} // namespace kv
