/*
 * Turns the stored 0xRRGGBB value into an opaque colour, since `fromRgb` ignores the alpha bits.
 */
#include "kit/AdaptiveColor.h"

#include "kit/Theme.h"

namespace kv {

QColor AdaptiveColor::resolve(Appearance appearance) const {
    return QColor::fromRgb(appearance == Appearance::dark ? dark : light);
}

QColor AdaptiveColor::current() const { return resolve(Theme::appearance()); }

} // namespace kv
