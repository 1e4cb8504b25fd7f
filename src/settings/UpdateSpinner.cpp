/*
 * Draws a ring of spokes whose brightness trails off behind the current phase, and advances that
 * phase from a timer. Showing the widget starts the timer and hiding it stops it, so a hidden
 * spinner causes no ticks or repaints.
 */
#include "settings/UpdateSpinner.h"

#include "kit/ColorMath.h"
#include "kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace kv {

UpdateSpinner::UpdateSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the look moves: one spoke a step, a turn a second.
    timer_.setInterval(1000 / kSpokes);
    connect(&timer_, &QTimer::timeout, this, [this] { setPhase(phase_ + 1); });
}

void UpdateSpinner::setPhase(int phase) {
    // The second modulo brings negative values into range, as C++ keeps the sign of the remainder:
    // -1 gives 11, and 12 gives 0.
    phase_ = ((phase % kSpokes) + kSpokes) % kSpokes;
    update();
}

void UpdateSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void UpdateSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void UpdateSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kSide / 2.0, kSide / 2.0);
    const qreal outer = kDiameter / 2;
    const qreal inner = outer * 0.52;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke `phase_` is brightest; the ones behind it fade.
        const int behind = ((phase_ - i) % kSpokes + kSpokes) % kSpokes;
        // Runs from 1.0 for the bright spoke (0 behind) to 0.25 for the one 11 behind, which is
        // the next to light up.
        const qreal alpha = 1.0 - 0.75 * behind / (kSpokes - 1);
        QPen pen(withAlpha(Theme::textSecondary(), alpha), 1.8, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const qreal angle = i * 2 * M_PI / kSpokes;
        // The y axis points down, so the negated cosine puts spoke 0 at the top; spoke 3, a
        // quarter turn on, points right.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        p.drawLine(dir * inner, dir * outer);
    }
}

} // namespace kv
