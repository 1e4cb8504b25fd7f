#pragma once
// The desktop's light or dark appearance, as the colour-scheme setting of the desktop portal
// reports it (org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light).
#include <cstdint>

namespace kv {

enum class Appearance { light, dark };

// Only an explicit dark preference is dark; no preference and unknown values read as light.
constexpr Appearance appearanceFromColorScheme(std::uint32_t colorScheme) {
    return colorScheme == 1 ? Appearance::dark : Appearance::light;
}

} // namespace kv
