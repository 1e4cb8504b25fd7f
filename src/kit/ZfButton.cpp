/*
 * Joins a label and a style into a clickable widget: the label measures and draws the content, the
 * style adds padding, colours and background. Both size hints run the label's size through the
 * style, so they agree with the rectangle paintEvent() hands to the label.
 */
#include "kit/ZfButton.h"

#include "kit/FocusRing.h"

#include <QPainter>

#include <cmath>

namespace kv {

ZfButton::ZfButton(ZfButtonLabel label, ZfButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), style_(style) {
    // Painting uses label_, not this text; it is set so that QAbstractButton can report the title
    // as the accessible name.
    setText(label_.title);
    setFont(style_.font());
    setCursor(Qt::PointingHandCursor);
    // Maximum lets a layout shrink the button below its hint but not stretch it.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    FocusRing::track(this);
}

QSize ZfButton::sizeHint() const {
    const QSizeF s = style_.sizeFor(label_.sizeHint(style_.font()));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QSize ZfButton::minimumSizeHint() const {
    // Room for the padding and the icon; the title shrinks to an ellipsis.
    ZfButtonLabel iconOnly = label_;
    // With a glyph this leaves 12 + 6 for the icon and spacing and 22 for the padding, 40 in all.
    iconOnly.title = QString();
    const QSizeF s = style_.sizeFor(iconOnly.sizeHint(style_.font()));
    return {int(std::ceil(s.width())), sizeHint().height()};
}

void ZfButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bounds = rect();
    // Comes first because it covers the bounds, and because the opacity it sets also dims the
    // label while the button is down.
    style_.paintBackground(painter, bounds, isDown());
    label_.paint(painter, style_.contentRect(bounds), style_.font(), style_.foreground());
    FocusRing::paint(painter, this, bounds, ZfButtonStyle::kCornerRadius);
}

} // namespace kv
