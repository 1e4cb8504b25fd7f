#pragma once
// The two paths of the brand mark, in one space 80 units wide and 79 high (origin top left).
// Each drawer scales that space into its own box.
#include <QPainterPath>
#include <QSizeF>

namespace kv {

class KestravineLogo {
public:
    KestravineLogo() = delete;

    // The filled mark: one bold closed outline spanning the whole box, with a channel that
    // enters from the right edge, turns down and ends in a rounded foot.
    static const QPainterPath& mark();
    // An open line through the channel, from the right edge to the end of the foot.
    static const QPainterPath& route();

    static const char* const kMarkData;
    static const char* const kRouteData;
    static constexpr QSizeF kSize{80, 79};
};

} // namespace kv
