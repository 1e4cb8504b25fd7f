#pragma once
// The outline of a glass panel hanging from the top edge of the display: a straight top edge, concave
// flares where it meets the sides (continuing the camera housing's curve) and rounded bottom corners.
// Geometry is y-down: the top edge is the rectangle's top.
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace kv {

// Draws from the current point towards `corner` and round to the line from `corner` towards `next` with an
// arc of `radius` tangent to both lines, ending at the second tangent point. A zero radius or lines in one
// direction give a plain line to `corner`.
void arcToTangent(QPainterPath& path, QPointF corner, QPointF next, qreal radius);

// The radius of the two top flares for a panel of `size`.
qreal notchFlareRadius(QSizeF size);
// The radius of the two bottom corners for a panel of `size` drawn with `cornerRadius`.
qreal notchBottomRadius(QSizeF size, qreal cornerRadius);

// The silhouette in `rect` (its origin taken as (0, 0)); empty when a side is 2 or less. The open form
// has no top edge: it is the border's line.
QPainterPath notchPath(const QRectF& rect, qreal cornerRadius, bool closed);
// The filled silhouette in opaque black on transparent, `size` logical pixels at `devicePixelRatio`;
// none when a side is 2 or less.
std::optional<QImage> notchMaskImage(QSizeF size, qreal cornerRadius, qreal devicePixelRatio = 1);

} // namespace kv
