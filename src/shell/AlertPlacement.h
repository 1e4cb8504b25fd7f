#pragma once
// Where the alert stack goes: at the top right of the display's visible frame and wholly inside it,
// moved down, clear of what it must not cover: the status item's button where the visible frame
// holds it (a tray that keeps no space of its own), and an open glass panel where the two would meet.
// Y grows downward.
#include "platform/ScreenInfo.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace kv {

// The frame for a stack of `size` on `screen`, clear of `statusButton` and `openPanel` (each absent
// when there is none) wherever the visible frame leaves room below them; else as low as it fits.
// None when the size is 1 pixel or less in either direction or there is no display, which leaves the
// window where it is. A stack wider than the visible frame keeps to its left edge.
std::optional<QRect> alertStackFrame(QSize size, const std::optional<ScreenInfo>& screen,
                                     const std::optional<QRect>& statusButton, const std::optional<QRect>& openPanel);

} // namespace kv
