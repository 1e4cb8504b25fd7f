/*
 * Maps an optional sensor to a shared style entry. The entries are built on the first call and
 * live for the process, so callers may keep the returned reference.
 */
#include "kit/SensorStyle.h"

#include "kit/Theme.h"

#include <array>

namespace kv {

const SensorStyle& sensorStyle(std::optional<Sensor> sensor) {
    static const std::array<SensorStyle, 4> sensors{{
        {Glyph::mic, QColor(0xFF, 0xE2, 0x52), shortName(Sensor::mic)},
        {Glyph::camera, QColor(0x30, 0xD1, 0x58), shortName(Sensor::camera)},
        {Glyph::location, QColor(0x0A, 0x84, 0xFF), shortName(Sensor::location)},
        {Glyph::screen, QColor(0xFF, 0x45, 0x3A), shortName(Sensor::screen)},
    }};
    static const SensorStyle device{Glyph::lid, Theme::textSecondary(), QStringLiteral("Device")};
    if (!sensor) return device;
    // The indices follow the order of the array above; change both together.
    switch (*sensor) {
    case Sensor::mic: return sensors[0];
    case Sensor::camera: return sensors[1];
    case Sensor::location: return sensors[2];
    case Sensor::screen: return sensors[3];
    }
    return device;
}

} // namespace kv
