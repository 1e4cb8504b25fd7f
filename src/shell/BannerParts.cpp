#include "shell/BannerParts.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/Motion.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

BannerDismissButton::BannerDismissButton(QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(QStringLiteral("Dismiss update notice"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BannerDismissButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.08));
    p.drawEllipse(circle);
    const qreal side = Symbol::side(kSymbolSize);
    Symbol::paint(p, QStringLiteral("xmark"), QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                  kSymbolSize, Theme::textSecondary(), QFont::Bold);
}

DownloadProgressBar::DownloadProgressBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(kMaxWidth);
}

void DownloadProgressBar::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
}

void DownloadProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - kHeight) / 2.0, width(), kHeight);
    p.fillPath(continuousRoundedRect(track, kHeight / 2.0), withAlpha(Qt::white, 0.14));
    if (progress_ <= 0) return;
    QRectF done = track;
    done.setWidth(std::max<qreal>(kHeight, track.width() * progress_));
    p.fillPath(continuousRoundedRect(done, kHeight / 2.0), Theme::vellin());
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), timer_(animationPorts().scheduler) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("In progress"));
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (reduceMotion()) return;
    timer_.reset(animationPorts().scheduler->every(std::chrono::microseconds(1'000'000 / kTicks), [this] {
        phase_ = (phase_ + 1) % kTicks;
        update();
    }, this));
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    timer_.cancel();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = kSide / 2.0, inner = outer * 0.5;
    for (int i = 0; i < kTicks; ++i) {
        // The leading tick is brightest; the ones behind it fade.
        const int age = (phase_ - i + kTicks) % kTicks;
        QPen pen(withAlpha(Theme::textSecondary(), 1.0 - 0.07 * age), 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const qreal a = 2 * std::numbers::pi * i / kTicks - std::numbers::pi / 2;
        p.drawLine(QPointF(std::cos(a) * inner, std::sin(a) * inner), QPointF(std::cos(a) * (outer - 1), std::sin(a) * (outer - 1)));
    }
}

} // namespace kv
