/*
 * Turns X events into tray colour readings. start() connects, subscribes and does the first
 * reading; after that the socket notifier, reread() and follow() all go through drain(), which
 * lets take() mark what each event calls for and then reads once for the batch. A non-null
 * notifier_ stands for a working start, so calls made before it or after a failed one do nothing.
 */
#include "platform/linux/XcbTrayWatch.h"

#include "platform/linux/XcbTrayReading.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kv {

XcbTrayWatch::~XcbTrayWatch() {
    // The notifier goes first, as it watches the descriptor the disconnect closes.
    delete notifier_;
    if (c_) xcb_disconnect(c_);
}

void XcbTrayWatch::start() {
    c_ = xcb_connect(display_.isEmpty() ? nullptr : display_.constData(), &screen_);
    if (xcb_connection_has_error(c_)) {
        if (onRead) onRead({});
        return;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen_ && roots.rem; ++i) xcb_screen_next(&roots);
    if (!roots.rem) return;
    root_ = roots.data->root;
    selection_ = XcbTrayReading::atom(c_, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen_)).constData());
    managerMessage_ = XcbTrayReading::atom(c_, "MANAGER");
    colors_ = XcbTrayReading::atom(c_, "_NET_SYSTEM_TRAY_COLORS");
    // A new tray manager announces itself to the root window's structure listeners.
    listen(root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    // The root is listened to before the manager is looked up, so a tray that appears in between
    // is still announced by its message.
    drain({true, true});
}

void XcbTrayWatch::reread() {
    if (notifier_) drain({false, true});
}

void XcbTrayWatch::follow(xcb_window_t icon) {
    if (!notifier_ || icon == icon_) return;
    icon_ = icon;
    // Visibility counts afresh for the new icon window.
    iconShown_ = false;
    if (icon_ == XCB_WINDOW_NONE) return;
    listen(icon_, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE);
    drain({false, true}); // it may have been docked already
}

void XcbTrayWatch::listen(xcb_window_t window, std::uint32_t mask) {
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

void XcbTrayWatch::watchManager() {
    manager_ = XcbTrayReading::manager(c_, screen_);
    // A manager that is gone by now sends an error, which is dropped, and the next one a message.
    if (manager_ != XCB_WINDOW_NONE) listen(manager_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void XcbTrayWatch::take(const xcb_generic_event_t& event, Pending& pending) {
    // The top bit marks events sent by a client, as the MANAGER message is; it is masked off so
    // they match too.
    switch (event.response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE: {
        const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (m.window == root_ && m.type == managerMessage_ && m.format == 32 && m.data.data32[1] == selection_)
            pending.manager = pending.read = true;
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (p.window == manager_ && p.atom == colors_) pending.read = true;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (d.window == manager_) pending.manager = pending.read = true;
        if (d.window == icon_) icon_ = XCB_WINDOW_NONE;
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& r = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (r.window == icon_) {
            // Reads now and lets the next visible state read again, since the new tray may not be
            // on screen yet.
            iconShown_ = false;
            pending.read = true;
        }
        break;
    }
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == icon_) iconShown_ = false;
        break;
    case XCB_VISIBILITY_NOTIFY: {
        // The icon comes on screen: the tray around it shows too (some trays map themselves only
        // once an icon has docked).
        const auto& v = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
        // Only the first visible state after docking or unmapping reads; windows passing over the
        // tray later cause no more round trips.
        if (v.window == icon_ && v.state != XCB_VISIBILITY_FULLY_OBSCURED && !iconShown_) {
            iconShown_ = true;
            pending.read = true;
        }
        break;
    }
    default: break;
    }
}

void XcbTrayWatch::drain(Pending pending) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            take(*event, pending);
            std::free(event);
        }
        // A broken connection can leave its socket readable, so the notifier is switched off, or
        // it would fire without end.
        if (xcb_connection_has_error(c_)) {
            notifier_->setEnabled(false);
            if (onRead) onRead({});
            return;
        }
        if (!pending.manager && !pending.read) return;
        if (pending.manager) watchManager();
        // Cleared before reading, so another pass reads only if events taken next ask for it.
        pending = {false, false};
        const TrayColors read = XcbTrayReading::read(c_, manager_);
        if (onRead) onRead(read);
        // Replies waited for above may have brought events along: take them before sleeping.
    }
}

} // namespace kv
