/*
 * Decides whether a focused widget shows a ring, and draws it. An event filter stores on each
 * tracked widget, as a dynamic property, whether the keyboard brought its focus; shows() combines
 * that property with the live focus, and paint, paintEllipse and the overlay ask it before
 * drawing. A second filter, on the application, separately notes whether a pointer press or a key
 * came last. paint and the overlay both end in draw, which takes its geometry from ringRect.
 */
#include "kit/FocusRing.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace kv {
namespace {

constexpr const char* kFromKeyboard = "kvFocusFromKeyboard";

// Records, on each focus change of a tracked widget, whether the keyboard brought the focus.
class FocusWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* widget = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::FocusIn)
                if (const std::optional<bool> keyboard = FocusRing::byKeyboard(static_cast<QFocusEvent*>(event)->reason()))
                    widget->setProperty(kFromKeyboard, *keyboard);
            // Repaints on losing the focus too, so that the old ring is erased.
            widget->update();
        }
        return false;
    }
};

FocusWatcher& watcher() {
    static FocusWatcher* instance = new FocusWatcher; // lives as long as the process
    return *instance;
}

// Which of the pointer and the keyboard the application heard from last.
class InputWatcher final : public QObject {
public:
    bool pointer = false;

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: pointer = true; break;
        case QEvent::KeyPress: pointer = false; break;
        default: break;
        }
        return false;
    }
};

InputWatcher& inputWatcher() {
    static InputWatcher* instance = [] {
        auto* w = new InputWatcher; // lives as long as the process
        // This runs only on the first call, so the application object must exist by then for the
        // filter to be installed.
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    return *instance;
}

// Paints a control as it paints itself, then the ring over it.
class RingOverlay final : public QObject {
public:
    // The widget is the parent and so deletes the overlay, which keeps the plain pointer widget_
    // valid for as long as the filter can run.
    RingOverlay(QWidget* widget, std::function<QRectF()> shape, qreal radius, std::function<QColor()> color)
        : QObject(widget), widget_(widget), shape_(std::move(shape)), radius_(radius), color_(std::move(color)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_ || event->type() != QEvent::Paint) return false;
        // Calling event() directly bypasses the event filters, so this one isn't entered again;
        // the cast is needed because QWidget::event is protected.
        static_cast<QObject*>(widget_)->event(event);
        if (FocusRing::shows(widget_)) {
            const QRectF bounds(widget_->rect());
            // The inset of 2 leaves room for the ring's full width, so its centre line runs 1
            // inside the widget's edge.
            const QRectF shape = shape_ ? shape_() : bounds.adjusted(2, 2, -2, -2);
            if (!shape.isEmpty()) {
                QPainter painter(widget_);
                FocusRing::draw(painter, bounds, shape, radius_, color_ ? color_() : FocusRing::color());
            }
        }
        // The widget has already painted; passing the event on would paint it again over the ring.
        return true;
    }

private:
    QWidget* widget_;
    std::function<QRectF()> shape_;
    qreal radius_;
    std::function<QColor()> color_;
};

} // namespace

void FocusRing::overlay(QWidget* widget, std::function<QRectF()> shape, qreal radius, std::function<QColor()> color) {
    if (!widget) return;
    track(widget);
    widget->installEventFilter(new RingOverlay(widget, std::move(shape), radius, std::move(color)));
}

std::optional<bool> FocusRing::byKeyboard(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return std::nullopt;
    // Every other reason, a mouse click or a plain setFocus() among them, counts as not from the
    // keyboard.
    default: return false;
    }
}

void FocusRing::track(QWidget* widget) {
    if (!widget) return;
    (void)inputWatcher();
    // Qt keeps a filter object only once per widget, so tracking a widget again doesn't double its
    // events.
    widget->installEventFilter(&watcher());
}

bool FocusRing::pointerLastUsed() { return inputWatcher().pointer; }

void FocusRing::notePointer() { inputWatcher().pointer = true; }

void FocusRing::forgetKeyboardFocus(QWidget* window) {
    if (!window) return;
    // findChildren leaves out the window itself, so it is appended.
    const QList<QWidget*> all = window->findChildren<QWidget*>() << window;
    for (QWidget* w : all)
        if (w->property(kFromKeyboard).toBool()) {
            w->setProperty(kFromKeyboard, false);
            w->update();
        }
}

std::optional<bool> FocusRing::keyboardMark(const QWidget* widget) {
    const QVariant mark = widget ? widget->property(kFromKeyboard) : QVariant();
    // An invalid property means no focus was recorded yet, which differs from a recorded false.
    if (!mark.isValid()) return std::nullopt;
    return mark.toBool();
}

void FocusRing::setKeyboardMark(QWidget* widget, bool keyboard) {
    // An unset mark equals neither true nor false, so a first false is still stored.
    if (!widget || keyboardMark(widget) == keyboard) return;
    widget->setProperty(kFromKeyboard, keyboard);
    widget->update();
}

bool FocusRing::shows(const QWidget* widget) {
    return widget && widget->hasFocus() && widget->property(kFromKeyboard).toBool();
}

const QColor& FocusRing::color() { return Theme::vellinTint(); }

QRectF FocusRing::ringRect(const QRectF& bounds, const QRectF& shape) {
    const qreal room = std::min({shape.left() - bounds.left(), shape.top() - bounds.top(),
                                 bounds.right() - shape.right(), bounds.bottom() - shape.bottom()});
    // The ring's centre line: kGap plus half the width outside the shape, or as far as the room
    // allows, but never deeper than lying wholly inside the shape's edge.
    const qreal outset = std::max(-kWidth / 2, std::min(kGap + kWidth / 2, room - kWidth / 2));
    return shape.adjusted(-outset, -outset, outset, outset);
}

void FocusRing::paint(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius) {
    if (shows(widget)) draw(painter, QRectF(widget->rect()), shape, radius, color());
}

void FocusRing::draw(QPainter& painter, const QRectF& bounds, const QRectF& shape, qreal radius, const QColor& color) {
    const QRectF ring = ringRect(bounds, shape);
    // Recovers the outset ringRect chose, so the corners stay concentric with the shape: radius 5
    // with outset 3 becomes 8. The clamp covers a negative sum and a ring too small for the
    // radius.
    const qreal grow = (ring.width() - shape.width()) / 2;
    const qreal r = std::clamp(radius + grow, qreal(0), std::min(ring.width(), ring.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The control may have lowered the opacity for its own painting; the ring is drawn at full
    // strength, and restore() brings the old value back.
    painter.setOpacity(1);
    painter.strokePath(continuousRoundedRect(ring, r), QPen(color, kWidth));
    painter.restore();
}

void FocusRing::paintEllipse(QPainter& painter, const QWidget* widget, const QRectF& shape) {
    if (!shows(widget)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(), kWidth));
    painter.drawEllipse(ringRect(QRectF(widget->rect()), shape));
    painter.restore();
}

} // namespace kv
