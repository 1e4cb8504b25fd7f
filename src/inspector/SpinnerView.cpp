/*
 * Draws a ring at a quarter of the colour's opacity with an arc over it, and turns the arc by a
 * timer that runs between show and hide.
 */
#include "inspector/SpinnerView.h"

#include <QPainter>
#include <QTimerEvent>

namespace kv {

SpinnerView::SpinnerView(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

void SpinnerView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void SpinnerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor track = color_;
    track.setAlphaF(track.alphaF() * 0.25f);
    p.setPen(QPen(track, 2));
    p.drawEllipse(box);
    p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise; the minus makes it turn clockwise. At
    // angle_ 30 the arc starts at -480.
    p.drawArc(box, -angle_ * 16, 100 * 16);
}

// The turning is decoration only: no state of the view depends on it.
void SpinnerView::showEvent(QShowEvent*) {
    if (!timer_) timer_ = startTimer(50);
}

void SpinnerView::hideEvent(QHideEvent*) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void SpinnerView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return;
    // Twelve steps of 50 ms make a turn, about 0.6 s.
    angle_ = (angle_ + 30) % 360;
    update();
}

} // namespace kv
