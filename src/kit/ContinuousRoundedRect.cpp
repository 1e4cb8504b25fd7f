#include "kit/ContinuousRoundedRect.h"

#include <algorithm>

namespace kv {
namespace {

// Each corner is three cubic pieces and a short line, in units of the radius, measured from the
// corner's vertex. The curve leaves each edge 1.528665 radii from the vertex.
constexpr qreal kExtent = 1.52866483;

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) return path;
    const qreal limit = std::min(r.width(), r.height()) / 2 / kExtent;
    const qreal k = std::clamp(radius, qreal(0), limit);
    if (k <= 0) {
        path.addRect(r);
        return path;
    }
    const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // Points relative to a corner: `along` is measured on the edge the path arrives on,
    // `across` on the edge it leaves by.
    auto topRight = [&](qreal x, qreal y) { return QPointF(rt - x * k, t + y * k); };
    auto bottomRight = [&](qreal x, qreal y) { return QPointF(rt - y * k, b - x * k); };
    auto bottomLeft = [&](qreal x, qreal y) { return QPointF(l + x * k, b - y * k); };
    auto topLeft = [&](qreal x, qreal y) { return QPointF(l + y * k, t + x * k); };

    auto corner = [&](auto&& at) {
        path.lineTo(at(kExtent, 0));
        path.cubicTo(at(1.08849323, 0), at(0.86840689, 0), at(0.66993427, 0.06549600));
        path.lineTo(at(0.63149399, 0.07491100));
        path.cubicTo(at(0.37282392, 0.16905899), at(0.16906013, 0.37282401), at(0.07491176, 0.63149399));
        path.cubicTo(at(0, 0.86840701), at(0, 1.08849299), at(0, kExtent));
    };
    path.moveTo(l + kExtent * k, t);
    corner(topRight);
    corner(bottomRight);
    corner(bottomLeft);
    corner(topLeft);
    path.closeSubpath();
    return path;
}

} // namespace kv
