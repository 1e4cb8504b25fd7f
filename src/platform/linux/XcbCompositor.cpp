/*
 * Asks the X server whether a compositing manager runs, and adjusts window-manager properties on
 * single windows, over Qt's own connection. Each function looks up its atoms anew through atom(),
 * waiting for the server's reply, and gives up quietly when there is no connection or no atom. The
 * property writers end with a flush, since xcb otherwise keeps the request in its buffer.
 */
#include "platform/linux/XcbCompositor.h"

#include "platform/linux/QtXcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace

bool XcbCompositor::isRunning() const {
    xcb_connection_t* c = qtXcbConnection();
    if (!c) return false;
    // A compositing manager owns the selection named after its screen, so this asks about screen 0
    // alone.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!reply) return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

// Window managers honour this property as a window is mapped; for one already mapped EWMH has
// clients send a message instead, so call this before showing the window.
void showOnAllDesktops(std::uintptr_t windowId) {
    xcb_connection_t* c = qtXcbConnection();
    if (!c || windowId == 0) return;
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    const std::uint32_t all = 0xFFFFFFFFu;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(windowId), desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    xcb_flush(c);
}

// Takes WM_TAKE_FOCUS out of the window's protocol list and keeps the other entries in their
// order, so the list must already be set when this is called.
void declineFocusOffers(std::uintptr_t windowId) {
    xcb_connection_t* c = qtXcbConnection();
    if (!c || windowId == 0) return;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = atom(c, "WM_TAKE_FOCUS");
    if (protocols == XCB_ATOM_NONE || takeFocus == XCB_ATOM_NONE) return;
    const auto window = xcb_window_t(windowId);
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!reply) return;
    std::vector<xcb_atom_t> kept;
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 12 bytes are three atoms. They are
        // copied because the reply that holds them is freed next.
        kept.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    const auto offered = std::remove(kept.begin(), kept.end(), takeFocus);
    // A missing property leaves the list empty and ends here too, with nothing written.
    if (offered == kept.end()) return;
    kept.erase(offered, kept.end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, std::uint32_t(kept.size()),
                        kept.data());
    xcb_flush(c);
}

} // namespace kv
