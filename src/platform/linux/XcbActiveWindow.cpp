/*
 * Tracks whether the active window belongs to another X client. The constructor finds the root
 * window and the property's atom, installs a native event filter and reads once; after that each
 * change of the property runs read(), which replaces othersActive_, and then emits changed().
 * Without an X connection or the atom no filter is installed and the value stays empty.
 */
#include "platform/linux/XcbActiveWindow.h"

#include "platform/linux/QtXcbConnection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kv {

XcbActiveWindow::XcbActiveWindow(QObject* parent) : QObject(parent) {
    c_ = qtXcbConnection();
    if (!c_) return;
    // Qt listens to the root window's property changes already; the filter sees them first.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
    // The 0 asks the server to create the atom if it does not exist yet, so a window manager that
    // starts later is noticed too.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof kName - 1, kName), nullptr);
    property_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (property_ == XCB_ATOM_NONE) return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    read();
}

XcbActiveWindow::~XcbActiveWindow() {
    if (c_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbActiveWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window == root_ && notify->atom == property_) {
        read();
        emit changed();
    }
    return false;
}

void XcbActiveWindow::read() {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, property_, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // Cleared first, so that a failed or malformed reply leaves the state unknown, not stale.
    othersActive_.reset();
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const xcb_window_t active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // A window's id carries the resource base of the client that made it.
        const xcb_setup_t* setup = xcb_get_setup(c_);
        // With base 0x2600000 and mask 0x1FFFFF, window 0x2600007 reduces to the base and is our
        // own, while 0x3A00001 reduces to 0x3A00000 and is another client's.
        othersActive_ = active != XCB_WINDOW_NONE && (active & ~setup->resource_id_mask) != setup->resource_id_base;
    }
    std::free(reply);
}

} // namespace kv
