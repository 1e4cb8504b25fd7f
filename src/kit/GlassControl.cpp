/*
 * Turns pointer events into one hover flag that repaints on change, and answers accessibility
 * queries from the control's title and value text. Enter and move events go through hoverAt(),
 * which a subclass may narrow to part of its area; leaving or being disabled clears the flag. The
 * first control constructed installs the accessibility factory for the whole process.
 */
#include "kit/GlassControl.h"

#include "kit/FocusRing.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace kv {
namespace {

// Qt may ask this about any object; null for anything but a GlassControl leaves the object to the
// other factories.
QAccessibleInterface* glassControlFactory(const QString&, QObject* object) {
    if (auto* control = qobject_cast<GlassControl*>(object)) return control->makeAccessible();
    return nullptr;
}

} // namespace

GlassControlAccessible::GlassControlAccessible(GlassControl* control, QAccessible::Role role)
    : QAccessibleWidget(control, role) {}

QString GlassControlAccessible::text(QAccessible::Text t) const {
    auto* control = static_cast<GlassControl*>(widget());
    switch (t) {
    case QAccessible::Name: return control->title();
    case QAccessible::Value: return control->accessibleValue();
    default: return QAccessibleWidget::text(t);
    }
}

QAccessibleInterface* GlassControl::makeAccessible() { return new GlassControlAccessible(this, accessibleRole()); }

GlassControl::GlassControl(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
    static const bool installed = [] {
        QAccessible::installFactory(glassControlFactory);
        return true;
    }();
    (void)installed;
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::track(this);
}

void GlassControl::announceState() {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    // The event marks which flags changed, not their new values, so true is also right when the
    // control was just unchecked.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool GlassControl::hoverAt(QPointF) const { return isEnabled(); }

void GlassControl::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    update();
}

void GlassControl::enterEvent(QEnterEvent* event) {
    setHovered(hoverAt(event->position()));
    QWidget::enterEvent(event);
}

void GlassControl::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void GlassControl::mouseMoveEvent(QMouseEvent* event) {
    setHovered(hoverAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void GlassControl::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse moves, so the highlight would otherwise stay until the
    // pointer left.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
    QWidget::changeEvent(event);
}

} // namespace kv
