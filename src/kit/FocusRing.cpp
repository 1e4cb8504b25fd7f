#include "kit/FocusRing.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/Theme.h"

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
            widget->update();
        }
        return false;
    }
};

FocusWatcher& watcher() {
    static FocusWatcher* instance = new FocusWatcher; // lives as long as the process
    return *instance;
}

} // namespace

std::optional<bool> FocusRing::byKeyboard(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return std::nullopt;
    default: return false;
    }
}

void FocusRing::track(QWidget* widget) {
    if (widget) widget->installEventFilter(&watcher());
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
    const qreal grow = (ring.width() - shape.width()) / 2;
    const qreal r = std::clamp(radius + grow, qreal(0), std::min(ring.width(), ring.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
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
