/*
 * Joins the kit's style for four sensors with an ink for each, in a table built on first use.
 */
#include "history/SensorInk.h"

#include <array>

namespace kv {

namespace {

SensorInk make(Sensor s, QColor ink) {
    const SensorStyle& style = sensorStyle(s);
    return SensorInk{style.glyph, style.color, ink, style.word};
}

} // namespace

const SensorInk& sensorInk(Sensor sensor) {
    static const std::array<SensorInk, 4> table{{
        make(Sensor::mic, QColor(0x52, 0x44, 0x00)),
        make(Sensor::camera, QColor(0x0E, 0x43, 0x1B)),
        make(Sensor::location, QColor(0x00, 0x29, 0x52)),
        make(Sensor::screen, QColor(0xFF, 0xEC, 0xEB)),
    }};
    // The enum's value is the index, so the entries must stand in the enum's order.
    return table[static_cast<std::size_t>(sensor)];
}

} // namespace kv
