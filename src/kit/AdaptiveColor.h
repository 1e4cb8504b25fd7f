#pragma once
// A colour with one value for the light appearance and one for the dark, resolved each time it is
// read so a window follows a change of appearance without being rebuilt.
#include "platform/Appearance.h"

#include <QColor>

#include <cstdint>

namespace kv {

struct AdaptiveColor {
    std::uint32_t light = 0; // 0xRRGGBB
    std::uint32_t dark = 0;  // 0xRRGGBB

    QColor resolve(Appearance appearance) const;
    QColor current() const; // resolved for the appearance the theme holds now
    bool operator==(const AdaptiveColor&) const = default;
};

} // namespace kv
