#pragma once
// Qt's own connection to the X server, for requests that must go in order with Qt's; none off X11.
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace kv {

inline xcb_connection_t* qtXcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace kv
