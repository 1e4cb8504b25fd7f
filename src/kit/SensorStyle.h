#pragma once
// How a sensor looks wherever the views name it: its glyph, its colour and its short word.
// Device events (no sensor) share one neutral look.
#include "kit/Glyph.h"
#include "records/Sensor.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kv {

struct SensorStyle {
    Glyph glyph;
    QColor color;
    QString word;
};

// The look of `sensor`, its word being the sensor's short name; none gives the device look (lid glyph,
// secondary text colour, "Device").
const SensorStyle& sensorStyle(std::optional<Sensor> sensor);

} // namespace kv
