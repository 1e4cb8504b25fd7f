/*
 * Builds the panel outline from straight lines and tangent arcs, and can rasterise it as a mask.
 * notchPath gets both radii from the helper functions, then walks from the top left down, across
 * the bottom and up to the top right, with arcToTangent rounding each corner. Each arc starts from
 * the path's current position, so the order of the calls matters.
 */
#include "kit/NotchShape.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

void arcToTangent(QPainterPath& path, QPointF corner, QPointF next, qreal radius) {
    const QPointF start = path.currentPosition();
    const QLineF in(corner, start), out(corner, next);
    if (radius <= 0 || in.length() <= 0 || out.length() <= 0) {
        path.lineTo(corner);
        return;
    }
    // Unit vectors from the corner along both edges; only the direction of `next` counts, not its
    // distance.
    const QPointF u = (start - corner) / in.length();
    const QPointF v = (next - corner) / out.length();
    const qreal cosAngle = std::clamp(u.x() * v.x() + u.y() * v.y(), qreal(-1), qreal(1));
    const qreal half = std::acos(cosAngle) / 2;
    // A half angle of 0 would divide by zero below, and one of 90 degrees would leave a bisector
    // of zero length.
    if (half <= 1e-9 || std::abs(half - M_PI / 2) <= 1e-9) { // lines in one direction: no corner to round
        path.lineTo(corner);
        return;
    }
    // For a right angle half is 45 degrees, so the tangent points lie exactly `radius` from the
    // corner.
    const qreal reach = radius / std::tan(half);
    const QPointF t1 = corner + u * reach;
    const QPointF t2 = corner + v * reach;
    QPointF bisector = u + v;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(half));
    // QPainterPath angles are counter-clockwise with y pointing up.
    auto angleOf = [&](QPointF p) { return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / M_PI; };
    const qreal a1 = angleOf(t1);
    // The difference of two angles can pass 180 degrees; wrapping it makes the arc take the short
    // way round.
    qreal sweep = angleOf(t2) - a1;
    while (sweep > 180) sweep -= 360;
    while (sweep < -180) sweep += 360;
    path.lineTo(t1);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), a1, sweep);
}

qreal notchFlareRadius(QSizeF size) {
    // A 300 by 90 panel gets min(30, 50, 10) = 10; a 30 by 24 one gets min(8, 5, 10) = 5.
    return std::min({size.height() / 3, size.width() / 6, qreal(10)});
}

qreal notchBottomRadius(QSizeF size, qreal cornerRadius) {
    const qreal e = notchFlareRadius(size);
    // The two bottom arcs must fit between the flares, and each must end below its flare. At 30 by
    // 24 with cornerRadius 24, e is 5 and the result is min(24, 10, 19) = 10.
    return std::max(qreal(0), std::min({cornerRadius, (size.width() - 2 * e) / 2, size.height() - e}));
}

QPainterPath notchPath(const QRectF& rect, qreal cornerRadius, bool closed) {
    const qreal w = rect.width(), h = rect.height();
    QPainterPath path;
    if (w <= 2 || h <= 2) return path;
    const qreal e = notchFlareRadius(rect.size());
    const qreal b = notchBottomRadius(rect.size(), cornerRadius);
    path.moveTo(0, 0);
    arcToTangent(path, {e, 0}, {e, e}, e);         // top-left flare
    arcToTangent(path, {e, h}, {e + b, h}, b);     // bottom-left corner
    arcToTangent(path, {w - e, h}, {w - e, h - b}, b); // bottom-right corner
    arcToTangent(path, {w - e, 0}, {w, 0}, e);     // top-right flare
    path.lineTo(w, 0);
    if (closed) path.closeSubpath();
    return path;
}

std::optional<QImage> notchMaskImage(QSizeF size, qreal cornerRadius, qreal devicePixelRatio) {
    if (size.width() <= 2 || size.height() <= 2) return std::nullopt;
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path = notchPath(QRectF(QPointF(0, 0), size), cornerRadius, true);
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, Qt::black);
    return image;
}

} // namespace kv
