#pragma once
// Where a glass panel hangs: centred on the display that shows the status item, from that display's
// very top edge (the whole frame, not the part below the top bar). Y grows downward.
#include "platform/ScreenInfo.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace kv {

// The top-left corner for a panel of `size`. The display is the one holding the centre of
// `itemGeometry` (the status item's button, absent while it is hidden), else the main display,
// else the first; none without displays.
std::optional<QPointF> overviewTopLeft(QSizeF size, const std::vector<ScreenInfo>& screens,
                                       const std::optional<ScreenInfo>& main,
                                       const std::optional<QRectF>& itemGeometry);

} // namespace kv
