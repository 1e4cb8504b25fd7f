/*
 * Works out where the alert stack's window goes: first the top right corner, then down past each
 * obstacle it meets, then back up if it would leave the visible frame.
 */
#include "shell/AlertPlacement.h"

#include <algorithm>
#include <array>

namespace kv {

std::optional<QRect> alertStackFrame(QSize size, const std::optional<ScreenInfo>& screen,
                                     const std::optional<QRect>& statusButton, const std::optional<QRect>& openPanel) {
    if (size.width() <= 1 || size.height() <= 1 || !screen) return std::nullopt;
    const QRect visible = screen->visibleFrame.toRect();
    // Uses left + width because QRect::right() is one pixel less. In a frame 1920 wide starting at
    // 0, a stack 362 wide gets x = 1558.
    const int x = std::max(visible.left(), visible.left() + visible.width() - size.width());
    QRect frame(QPoint(x, visible.top()), size);
    // Each step down clears one obstacle and may meet the other: as many steps as obstacles.
    const std::array<std::optional<QRect>, 2> obstacles{statusButton, openPanel};
    for (size_t step = 0; step < obstacles.size(); ++step)
        for (const std::optional<QRect>& o : obstacles)
            if (o && o->isValid() && frame.intersects(*o)) frame.moveTop(o->top() + o->height());
    const int lowest = visible.top() + visible.height() - size.height();
    // Staying on the display wins over clearing obstacles, so here the stack may cover one again;
    // if it is taller than the frame, its top edge is kept in view.
    if (frame.top() > lowest) frame.moveTop(std::max(visible.top(), lowest));
    return frame;
}

} // namespace kv
