#pragma once
// A rounded rectangle with continuous corners: the curve eases out of the straight edges instead of
// meeting them as a circular arc, so the corner looks softer than a plain rounded rectangle of the
// same radius.
#include <QPainterPath>
#include <QRectF>

namespace kv {

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

} // namespace kv
