/*
 * Handles sizing, hover state and the paint sequence for buttons whose look comes from a subclass.
 * The subclass turns a label size into a button size and paints the body; the focus ring then goes
 * on top.
 */
#include "kit/HoverButton.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace kv {

HoverButton::HoverButton(ZfButtonLabel label, QWidget* parent) : QAbstractButton(parent), label_(std::move(label)) {
    setText(label_.title);
    setFont(Theme::labelStrong());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Maximum makes the size hint the widest the button gets, while a tight layout may shrink it
    // to the minimum hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    FocusRing::track(this);
}

QSize HoverButton::sizeHint() const {
    const QSizeF s = sizeFor(label_.sizeHint(Theme::labelStrong()));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

// The narrowest form is the icon without its title, but the height stays that of the full label so
// that squeezing never changes it.
QSize HoverButton::minimumSizeHint() const {
    ZfButtonLabel iconOnly = label_;
    iconOnly.title = QString();
    const QSizeF s = sizeFor(iconOnly.sizeHint(Theme::labelStrong()));
    return {int(std::ceil(s.width())), sizeHint().height()};
}

void HoverButton::recheckHover(QPoint global) {
    const bool inside = isVisible() && rect().contains(mapFromGlobal(global)) && takesHover();
    // Repaints only on a real change, so it can be called freely.
    if (inside == hovered_) return;
    hovered_ = inside;
    update();
}

void HoverButton::enterEvent(QEnterEvent* event) {
    hovered_ = takesHover();
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintButton(painter, rect());
    FocusRing::paint(painter, this, rect(), ringRadius());
}

} // namespace kv
