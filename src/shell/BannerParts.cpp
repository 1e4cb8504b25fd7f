/*
 * Paints two small controls by hand: a round button with a cross and a rounded progress track.
 * Both ask the layout for a fixed height and centre their drawing in whatever size they get. The
 * bar's state is one fraction, clamped when set and turned into a width at paint time.
 */
#include "shell/BannerParts.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>

namespace kv {

BannerDismissButton::BannerDismissButton(QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(QStringLiteral("Dismiss update notice"));
    setCursor(Qt::PointingHandCursor);
    FocusRing::track(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BannerDismissButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle keeps its 22 pixel side and stays centred even if the button is stretched; the
    // focus ring below uses the same rectangle.
    const QRectF circle((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.08));
    p.drawEllipse(circle);
    const qreal side = Symbol::side(kSymbolSize);
    Symbol::paint(p, QStringLiteral("xmark"), QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                  kSymbolSize, Theme::textSecondary(), QFont::Bold);
    FocusRing::paintEllipse(p, this, QRectF((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide));
}

DownloadProgressBar::DownloadProgressBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(kMaxWidth);
}

void DownloadProgressBar::setProgress(double progress) {
    // Painting relies on this range: a fraction above 1 would run the fill past the track.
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
    // Never narrower than the bar is high, so the round ends keep their shape: at 1% of 180 pixels
    // the fill is 6 wide, not 1.8.
    done.setWidth(std::max<qreal>(kHeight, track.width() * progress_));
    p.fillPath(continuousRoundedRect(done, kHeight / 2.0), Theme::vellin());
}

} // namespace kv
