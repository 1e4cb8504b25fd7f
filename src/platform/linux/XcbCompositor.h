#pragma once
// X11 facts about the desktop the windows are shown on, asked through Qt's own X connection.
// Without one (the offscreen platform, Wayland) there is no compositor and nothing to set.
#include "platform/Compositor.h"

#include <cstdint>

namespace kv {

// A compositor runs while someone owns the `_NET_WM_CM_S0` selection.
class XcbCompositor final : public Compositor {
public:
    bool isRunning() const override;
};

// Asks the window manager to show the window on every desktop (`_NET_WM_DESKTOP` = all).
// Set before the window is first mapped; does nothing off X11.
void showOnAllDesktops(std::uintptr_t windowId);

// Takes `WM_TAKE_FOCUS` out of the window's `WM_PROTOCOLS`, for a window that never takes the keyboard
// (input hint False): a window manager offers the focus to a window that lists it, and one that falls
// back to such a window when another closes leaves the focus nowhere once the window declines.
// Set before the window is mapped; does nothing off X11.
void declineFocusOffers(std::uintptr_t windowId);

} // namespace kv
