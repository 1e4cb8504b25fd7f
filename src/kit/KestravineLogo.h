#pragma once
// The two paths of the brand mark, in one space 80 units wide and 79 high (origin top left).
// Each drawer scales that space into its own box.
#include <QPainterPath>
#include <QSizeF>

class QColor;
class QPainter;

namespace kv {

class KestravineLogo {
public:
    KestravineLogo() = delete;

    // The filled mark: one bold closed outline spanning the whole box. A groove entering from the
    // right edge under the top parts a 9-unit channel, running along the top and down the left
    // side, from the rounded body it wraps; the channel joins the body below the groove's end.
    static const QPainterPath& mark();
    // An open line down the channel's centre: from the right edge (80, 4.5) left along the top,
    // round the corner, down the left side at x 4.5, and a short bend into the foot. Drawers clip
    // a light piece of it to the filled mark, so the channel holds the whole light.
    static const QPainterPath& route();

    // Fills the mark into `box`, scaled uniformly and centred, with the non-zero winding rule.
    static void fillMark(QPainter& painter, const QRectF& box, const QColor& color);

    static const char* const kMarkData;
    static const char* const kRouteData;
    static constexpr QSizeF kSize{80, 79};
};

} // namespace kv
