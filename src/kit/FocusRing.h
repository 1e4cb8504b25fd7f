#pragma once
// The keyboard focus ring of the kit's controls. A control shows it while it holds the focus and
// that focus came from the keyboard (Tab, Backtab or a shortcut); a click that focuses a control
// shows nothing. Each control calls `track(this)` once and `paint` last in its paintEvent, with the
// shape the ring should follow; the ring's look lives here alone.
#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace kv {

class FocusRing {
public:
    FocusRing() = delete;

    static constexpr qreal kWidth = 2;
    // How far outside the shape the ring sits when the widget has room for it.
    static constexpr qreal kGap = 2;

    // Whether focus given for `reason` came from the keyboard; nothing when the focus only comes back
    // (with its window, or after a menu) and keeps the way it first came.
    static std::optional<bool> byKeyboard(Qt::FocusReason reason);
    // Starts following `widget`'s focus changes (repainting it on each).
    static void track(QWidget* widget);
    // Whether the last input the application saw was the pointer's (a button pressed) rather than a
    // key; `notePointer` records a pointer's click the application hears of otherwise (a status
    // item's click over the bus).
    static bool pointerLastUsed();
    static void notePointer();
    // Forgets that the keyboard brought the focus to any control in `window`: a window the pointer
    // opened shows no ring, also where the focus comes back to a control the keyboard once reached,
    // until the keyboard moves the focus again.
    static void forgetKeyboardFocus(QWidget* window);
    // Whether the keyboard brought `widget` the focus it has or last had; nothing for a widget not
    // tracked or never focused. `setKeyboardMark` says so for focus given on the user's behalf.
    static std::optional<bool> keyboardMark(const QWidget* widget);
    static void setKeyboardMark(QWidget* widget, bool keyboard);
    // Whether `widget` shows its ring now.
    static bool shows(const QWidget* widget);
    static const QColor& color();

    // Draws the ring around a rounded rectangle (radius at most half the shorter side) when `widget`
    // shows it. The ring sits kGap outside the shape where the widget leaves room, else as far out
    // as fits, down to lying just inside the shape's edge.
    static void paint(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius);
    // The ring drawn whatever the focus, in `color`, around `shape` inside `bounds` (for views that
    // decide themselves when an item shows the keyboard focus).
    static void draw(QPainter& painter, const QRectF& bounds, const QRectF& shape, qreal radius, const QColor& color);
    // The same around a circle or an ellipse.
    static void paintEllipse(QPainter& painter, const QWidget* widget, const QRectF& shape);
    // Draws the ring over a control that paints itself (a standard Qt control), after each of its
    // paint events, while it shows the ring (as `track` tells): around `shape()` (the whole widget
    // when no shape is given) with `radius`, in `color()` (the kit's colour when none is given).
    static void overlay(QWidget* widget, std::function<QRectF()> shape = {}, qreal radius = 5,
                        std::function<QColor()> color = {});
    // The rectangle the ring's centre line follows for `shape` inside `bounds`.
    static QRectF ringRect(const QRectF& bounds, const QRectF& shape);
};

} // namespace kv
