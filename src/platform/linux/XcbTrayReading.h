#pragma once
// Reads the colours of an XEmbed system tray on X11, by round trips on the connection it is given:
// the foreground the tray manager publishes in `_NET_SYSTEM_TRAY_COLORS` on its window (the owner of
// `_NET_SYSTEM_TRAY_S<screen>`), else the background read from a few pixels of the tray's window on
// screen (the manager's own window, or, where that is an unmapped stand-in, the largest window the
// same client shows). Nothing without a tray. Waits on the X server: never on the main thread.
#include "platform/TrayColors.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <xcb/xproto.h>

namespace kv {

struct XcbTrayReading {
    static TrayColors read(xcb_connection_t* connection, int screen);
    static TrayColors read(xcb_connection_t* connection, xcb_window_t manager);
    // The window that owns the tray selection of `screen`, none without a tray.
    static xcb_window_t manager(xcb_connection_t* connection, int screen);
    // The atom of that name, made when the server has none yet.
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name);

    // The foreground of a `_NET_SYSTEM_TRAY_COLORS` value: four colours (foreground, error, warning,
    // success) of three 16-bit channels each, one CARDINAL per channel. Nothing when it is short.
    static std::optional<QColor> foregroundOf(const std::vector<std::uint32_t>& cardinals);
};

} // namespace kv
