#pragma once
// The colours of an XEmbed system tray on X11: the foreground the tray manager publishes in
// `_NET_SYSTEM_TRAY_COLORS` on its window (the owner of `_NET_SYSTEM_TRAY_S<screen>`), else the
// background read from a few pixels of the tray's window on screen (the manager's own window, or,
// where that is an unmapped stand-in, the largest window the same client shows). Nothing while icons
// go to a StatusNotifier host (such a host tells no colours), off X11, or without a tray.
#include "platform/TrayColors.h"

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace kv {

class XcbTrayPalette final : public TrayPalette {
public:
    // Reads through `connection` about `screen`; by default through the application's own X11
    // connection, about the screen DISPLAY names.
    explicit XcbTrayPalette(xcb_connection_t* connection = nullptr, int screen = -1)
        : connection_(connection), screen_(screen) {}

    TrayColors read() const override;

    // The foreground of a `_NET_SYSTEM_TRAY_COLORS` value: four colours (foreground, error, warning,
    // success) of three 16-bit channels each, one CARDINAL per channel. Nothing when it is short.
    static std::optional<QColor> foregroundOf(const std::vector<std::uint32_t>& cardinals);
    // The screen number a DISPLAY value names (":0.1" gives 1); 0 when it names none.
    static int screenOf(const char* display);

private:
    xcb_connection_t* connection_;
    int screen_;
};

} // namespace kv
