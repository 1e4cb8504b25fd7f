/*
 * Draws a ring of fading spokes and turns it by moving `phase_` on a repeating timer. The timer
 * lives from `showEvent` to `hideEvent`, so a hidden indicator causes no repaints.
 */
#include "kit/BusyIndicator.h"

#include "kit/ColorMath.h"
#include "kit/Motion.h"
#include "kit/Theme.h"

#include <QPainter>

#include <chrono>
#include <cmath>
#include <numbers>

namespace kv {

BusyIndicator::BusyIndicator(int side, QWidget* parent)
    : QWidget(parent), side_(side), color_(Theme::textSecondary()), timer_(animationPorts().scheduler) {
    setFixedSize(side_, side_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("In progress"));
}

void BusyIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void BusyIndicator::setPhase(int phase) {
    // The remainder of a negative number is negative in C++, so `kSpokes` is added before the
    // second one: -1 becomes 11, and 12 wraps to 0.
    phase_ = ((phase % kSpokes) + kSpokes) % kSpokes;
    update();
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Read only on showing; with reduced motion no timer starts and the spokes stand still.
    if (reduceMotion()) return;
    // Only the look moves: one spoke a step, a turn a second.
    timer_.reset(animationPorts().scheduler->every(std::chrono::microseconds(1'000'000 / kSpokes),
                                                   [this] { setPhase(phase_ + 1); }, this));
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    timer_.cancel();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = kDiameter / 2 - 0.5;
    const qreal inner = outer * 0.5;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke `phase_` is brightest; the ones behind it fade.
        const int behind = (phase_ - i + kSpokes) % kSpokes;
        // Runs from 1.0 at the bright spoke down to 0.25 at the one 11 steps behind.
        const qreal alpha = 1.0 - 0.75 * behind / (kSpokes - 1);
        p.setPen(QPen(withAlpha(color_, color_.alphaF() * alpha), 1.7, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * std::numbers::pi * i / kSpokes;
        // y grows downwards, so the minus puts spoke 0 at the top and later ones clockwise.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        p.drawLine(dir * inner, dir * outer);
    }
}

} // namespace kv
