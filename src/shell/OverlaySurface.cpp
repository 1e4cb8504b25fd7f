/*
 * Paints the parts of a rounded surface and computes the window region it needs. Fill, wash,
 * shadow and plain region all start from shape(), so they share one outline, while the border
 * follows a slightly smaller one.
 */
#include "shell/OverlaySurface.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/ShapeShadow.h"
#include "kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace kv {
namespace {


ShapeShadow shadow() {
    return ShapeShadow{withAlpha(Qt::black, OverlaySurface::kShadowOpacity), OverlaySurface::kShadowRadius,
                       QPointF(0, OverlaySurface::kShadowOffsetY)};
}

} // namespace

QPainterPath OverlaySurface::shape(const QRectF& rect) const { return continuousRoundedRect(rect, radius); }

void OverlaySurface::paintBackground(QPainter& painter, const QRectF& rect) const {
    const QPainterPath path = shape(rect);
    painter.fillPath(path, Theme::window());
    // The gradient ends at the centre and holds its last, fully transparent stop beyond it, so the
    // half towards the bottom-right corner shows the plain window colour.
    QLinearGradient wash(rect.topLeft(), rect.center());
    wash.setColorAt(0, withAlpha(accent, kWashOpacity));
    wash.setColorAt(1, withAlpha(accent, 0));
    painter.fillPath(path, wash);
}

void OverlaySurface::paintBorder(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(Qt::white, kBorderOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen straddles its path, so the path moves in by half a pixel to keep the line
    // inside the edge. The radius shrinks alike: 20 becomes 19.5, and the corners stay parallel.
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0, radius - 0.5)));
    painter.restore();
}

void OverlaySurface::paintShadow(QPainter& painter, const QRectF& rect) const { shadow().paint(painter, shape(rect)); }

QRegion OverlaySurface::region(const QRectF& rect, bool withShadow) const {
    if (withShadow) {
        const qreal m = ShapeShadow::margin(kShadowRadius);
        // The shadow lies 3 lower than the surface, so it reaches m - 3 above and m + 3 below.
        // Uniting with rect keeps the surface itself covered however small m is.
        const QRectF reach = rect.adjusted(-m, -m + kShadowOffsetY, m, m + kShadowOffsetY).united(rect);
        return QRegion(reach.toAlignedRect());
    }
    return QRegion(shape(rect).toFillPolygon().toPolygon());
}

} // namespace kv
