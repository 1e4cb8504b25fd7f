/*
 * Holds the mark and its route as path data, each parsed once on first use and then shared, and
 * fills the mark into a given box.
 */
#include "kit/KestravineLogo.h"

#include "kit/SVGPath.h"

#include <QPainter>

#include <algorithm>

namespace kv {

const char* const KestravineLogo::kMarkData =
    "M24 0 H75.5 C77.985 0 80 2.015 80 4.5 C80 6.985 77.985 9 75.5 9 H24 C15.716 9 9 15.716 9 24 V46 C9 48.485 11.015 50.5 13.5 50.5 C15.985 50.5 18 48.485 18 46 V24 C18 20.686 20.686 18 24 18 H64 C72.837 18 80 25.163 80 34 V55 C80 68.255 69.255 79 56 79 H24 C10.745 79 0 68.255 0 55 V24 C0 10.745 10.745 0 24 0 Z";

const char* const KestravineLogo::kRouteData = "M80 4.5 H24 C13.23 4.5 4.5 13.23 4.5 24 V48 Q4.5 56 12.5 56";

const QPainterPath& KestravineLogo::mark() {
    static const QPainterPath path = SVGPath::parse(QString::fromLatin1(kMarkData));
    return path;
}

const QPainterPath& KestravineLogo::route() {
    static const QPainterPath path = SVGPath::parse(QString::fromLatin1(kRouteData));
    return path;
}

void KestravineLogo::fillMark(QPainter& painter, const QRectF& box, const QColor& color) {
    // The smaller ratio wins, so the mark fits both ways: a box of 160 × 100 gives min(2, 1.27) =
    // 1.27.
    const qreal scale = std::min(box.width() / kSize.width(), box.height() / kSize.height());
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    // Applied to the path first: it puts the mark's middle at the origin, so scaling happens about
    // the centre before the move to the box's centre.
    painter.translate(-kSize.width() / 2, -kSize.height() / 2);
    // A copy, since setting the fill rule must not touch the shared path.
    QPainterPath path = mark();
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, color);
    painter.restore();
}

} // namespace kv
