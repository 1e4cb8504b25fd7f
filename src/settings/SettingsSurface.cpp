/*
 * Paints the rounded shapes behind the settings panel's cards, tabs and pills. The capsule and the
 * card look both end in paintSurface, each with its own radius and brushes, and a card widget
 * paints that look beneath the rows in its column.
 */
#include "settings/SettingsSurface.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill, const QBrush& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.style() != Qt::NoBrush) painter.fillPath(continuousRoundedRect(rect, radius), fill);
    if (border.style() != Qt::NoBrush) {
        // A 1-wide pen straddles its path, so the path moves in by half a pixel and the radius
        // shrinks with it: 100 × 40 at radius 12 is stroked as 99 × 39 at 11.5.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(inner, std::max<qreal>(0, radius - 0.5)));
    }
    painter.restore();
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QBrush& fill, const QBrush& border) {
    paintSurface(painter, rect, std::min(rect.width(), rect.height()) / 2, fill, border);
}

QColor SettingsCardLook::fill() { return withAlpha(Qt::white, 0.05); }
QColor SettingsCardLook::border() { return withAlpha(Qt::white, 0.10); }

void SettingsCardLook::paint(QPainter& painter, const QRectF& rect) {
    paintSurface(painter, rect, kRadius, fill(), border());
}

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SettingsCardLook::paint(painter, rect());
}

} // namespace kv
