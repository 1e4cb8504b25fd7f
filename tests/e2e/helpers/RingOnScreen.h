#pragma once
// A look at the screen for the focus ring around a control: its window as the X server shows it.
#include "../../support/FocusRingPixels.h"
#include "kit/FocusRing.h"

#include <QScreen>
#include <QWidget>

namespace kv::helper {

// Pixels of `colour` on screen in `w` and `margin` around it.
inline int ringOnScreen(const QWidget* w, const QColor& colour = FocusRing::color(), int margin = 4) {
    const QWidget* window = w->window();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const qreal dpr = shown.devicePixelRatio();
    const QRect area = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(-margin, -margin, margin, margin);
    return test::focusRingPixels(shown.copy(QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr).toRect()), colour);
}

} // namespace kv::helper
