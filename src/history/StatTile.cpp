/*
 * Draws one tile as three stacked lines: an icon beside the sensor's short name, then the count,
 * then the total. sizeHint() and paintEvent() build the same text lines and step through the same
 * paddings and gaps, so a change to the spacing or the order in one has to be made in the other.
 */
#include "history/StatTile.h"

#include "core/Fmt.h"
#include "history/SensorInk.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/IconChip.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

struct TileLines {
    TextLine name;
    TextLine count;
    TextLine total;
};

TileLines linesOf(Sensor sensor, const QString& count, const QString& total) {
    return {TextLine{sensorInk(sensor).shortName, Theme::label(), Theme::textSecondary()},
            TextLine{count, Theme::sectionTitle(), Theme::textPrimary()},
            TextLine{total, Theme::caption(), Theme::textSecondary()}};
}

// The taller of icon and name sets the line. A name 16 high leaves it at 20; a name 24 high raises
// it to 24, and paintEvent() then moves the icon down by (24 - 20) / 2 = 2.
qreal firstLineHeight(const TileLines& l) { return std::max(StatTile::kIconSize, l.name.height()); }

} // namespace

StatTile::StatTile(Sensor sensor, qsizetype count, double total, QWidget* parent)
    : QWidget(parent), sensor_(sensor), count_(count), total_(total) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatTile::setValues(qsizetype count, double total) {
    if (count == count_ && total == total_) return;
    count_ = count;
    total_ = total;
    // New figures can change the width of the text, so the parent layout has to ask for the size
    // hint again; update() alone would only repaint at the old size.
    updateGeometry();
    update();
}

QString StatTile::countText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" time") : QStringLiteral(" times"));
}

QString StatTile::totalText(double total) { return Fmt::duration(total) + QStringLiteral(" total"); }

QSize StatTile::sizeHint() const {
    const TileLines l = linesOf(sensor_, countText(), totalText());
    const qreal width = 2 * kPaddingH + std::max({kIconSize + kIconSpacing + l.name.width(), l.count.width(), l.total.width()});
    const qreal height = 2 * kPaddingV + firstLineHeight(l) + kLineSpacing + l.count.height() + kLineSpacing + l.total.height();
    // Rounded up, since a text width of 80.3 cut down to 80 would leave the line too little room.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// The width covers only the paddings and the icon, 2 * 12 + 20 = 44, so a tile may become narrower
// than its texts. The height never gives way.
QSize StatTile::minimumSizeHint() const { return QSize(int(2 * kPaddingH + kIconSize), sizeHint().height()); }

void StatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.fillPath(continuousRoundedRect(bounds, kCornerRadius), Theme::tile());
    const TileLines l = linesOf(sensor_, countText(), totalText());
    const SensorInk& ink = sensorInk(sensor_);
    const qreal inner = bounds.width() - 2 * kPaddingH;
    qreal y = kPaddingV;
    const qreal first = firstLineHeight(l);
    IconChip::paint(p, QRectF(kPaddingH, y + (first - kIconSize) / 2, kIconSize, kIconSize), ink.glyph, ink.color, ink.ink,
                    kIconSize);
    const qreal nameX = kPaddingH + kIconSize + kIconSpacing;
    l.name.paint(p, QRectF(nameX, y, bounds.width() - kPaddingH - nameX, first));
    y += first + kLineSpacing;
    l.count.paint(p, QRectF(kPaddingH, y, inner, l.count.height()));
    y += l.count.height() + kLineSpacing;
    l.total.paint(p, QRectF(kPaddingH, y, inner, l.total.height()));
}

} // namespace kv
