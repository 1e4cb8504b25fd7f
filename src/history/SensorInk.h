#pragma once
// How the History window draws a sensor: the kit's glyph, colour and short name, and the ink that
// sits on that colour (the glyph on a statistic tile, the text of a selected chip).
#include "kit/SensorStyle.h"

#include <QColor>

namespace kv {

struct SensorInk {
    Glyph glyph;
    QColor color; // the kit's sensor colour
    QColor ink;   // drawn on `color`
    QString shortName;
};

const SensorInk& sensorInk(Sensor sensor);

} // namespace kv
