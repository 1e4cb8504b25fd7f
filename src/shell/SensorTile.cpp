/*
 * Paints one sensor's card by hand from two stored values, the current use and whether the feed
 * reports. setState() replaces both and schedules a repaint; the subtitle, size hint and painting
 * then all derive from them, so the texts agree. The title shrinks to fit its room before it is
 * cut.
 */
#include "shell/SensorTile.h"

#include "kit/ColorMath.h"
#include "kit/IconChip.h"
#include "kit/SensorStyle.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "shell/CardFrame.h"
#include "records/PlainToolTip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

SensorTile::SensorTile(Sensor sensor, QWidget* parent) : QWidget(parent), sensor_(sensor) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the tile its tool tip and accessible name before the first refresh; until then it
    // reads "Unknown".
    setState(std::nullopt, false);
}

QString SensorTile::title(Sensor sensor) {
    switch (sensor) {
    case Sensor::mic: return QStringLiteral("Microphone");
    case Sensor::camera: return QStringLiteral("Camera");
    case Sensor::location: return QStringLiteral("Location");
    case Sensor::screen: return QStringLiteral("Screen Recording");
    }
    return {};
}

QString SensorTile::subtitle(const std::optional<AppModel::ActiveUse>& use, bool reporting) {
    // A known use wins even when the feed is not reporting.
    if (use) return use->appName;
    return reporting ? QStringLiteral("No use reported") : QStringLiteral("Unknown");
}

// Scales the font by room over natural width, rounded down so the text fits, but not below the
// smallest size, rounded up. With a 13 pixel font and a title 100 wide, a room of 90 gives 11; a
// room of 50 would give 6 but stays at 11, and the text no longer fits. A width of zero returns
// early, which also keeps the division valid.
QFont SensorTile::titleFont(const QString& title, qreal room) {
    QFont font = Theme::labelStrong();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(title);
    if (natural <= room || natural <= 0) return font;
    const int smallest = int(std::ceil(font.pixelSize() * kMinTitleScale));
    font.setPixelSize(std::max(smallest, int(std::floor(font.pixelSize() * room / natural))));
    return font;
}

void SensorTile::setState(std::optional<AppModel::ActiveUse> use, bool reporting) {
    use_ = std::move(use);
    reporting_ = reporting;
    // Must follow both assignments, since subtitle() reads the stored members.
    const QString sub = subtitle();
    setToolTip(plainToolTip(use_ ? use_->appName : title(sensor_)));
    setAccessibleName(title(sensor_) + QStringLiteral(", ") + sub + (use_ ? QStringLiteral(", In use") : QString()));
    update();
}

QSize SensorTile::sizeHint() const {
    const TextLine titleLine{title(sensor_), Theme::labelStrong(), Theme::textPrimary()};
    const TextLine sub{subtitle(), Theme::caption(), Theme::textSecondary()};
    const qreal stack = titleLine.height() + kLineSpacing + sub.height();
    // Room for the dot is counted even while idle, so its appearance alone does not change the
    // hint.
    const qreal w = 2 * kPadding + kChip + kSpacing + std::max(titleLine.width(), sub.width()) + kSpacing + kDot;
    const qreal h = std::max(kMinHeight, 2 * kPadding + std::max(kChip, stack));
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// Just the chip and its padding, 44 wide: the texts may vanish entirely, but the height is kept.
QSize SensorTile::minimumSizeHint() const { return {int(2 * kPadding + kChip), sizeHint().height()}; }

void SensorTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = use_.has_value();
    const SensorStyle& style = sensorStyle(sensor_);
    const QColor& c = style.color;
    const QRectF r(rect());
    paintCard(p, r, kCornerRadius, active ? withAlpha(c, 0.14) : withAlpha(Qt::white, 0.07),
              active ? withAlpha(c, 0.32) : withAlpha(Qt::white, 0.11));

    IconChip::paint(p, QRectF(kPadding, (r.height() - kChip) / 2, kChip, kChip), style.glyph,
                    active ? withAlpha(c, 0.16) : Theme::chipSubtle(), active ? c : Theme::textSecondary(), kChip);

    const qreal left = kPadding + kChip + kSpacing;
    const qreal right = r.width() - kPadding - (active ? kDot + kSpacing : 0);
    // While in use the dot takes 13 from the text: a tile 150 wide leaves 98 idle and 85 active.
    // At the minimum width the difference is negative, hence the clamp to zero.
    const qreal room = std::max(0.0, right - left);
    const QString titleText = title(sensor_);
    const TextLine titleLine{titleText, titleFont(titleText, room), Theme::textPrimary()};
    const TextLine sub{subtitle(), Theme::caption(), Theme::textSecondary()};
    // Measured with the unshrunk font, so the subtitle stays in place when the title gets smaller.
    const qreal titleHeight = TextLine{titleText, Theme::labelStrong(), Theme::textPrimary()}.height();
    const qreal top = (r.height() - (titleHeight + kLineSpacing + sub.height())) / 2;
    titleLine.paint(p, QRectF(left, top, room, titleHeight));
    sub.paint(p, QRectF(left, top + titleHeight + kLineSpacing, room, sub.height()));

    if (active) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(r.width() - kPadding - kDot, (r.height() - kDot) / 2, kDot, kDot));
    }
}

} // namespace kv
