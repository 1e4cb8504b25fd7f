#include "kit/AdaptiveColor.h"

#include "kit/Theme.h"

namespace kv {

QColor AdaptiveColor::resolve(Appearance appearance) const {
    const std::uint32_t value = appearance == Appearance::dark ? dark : light;
    return QColor(int(value >> 16), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor AdaptiveColor::current() const { return resolve(Theme::appearance()); }

} // namespace kv
