#pragma once
// Watches the X11 system tray on a connection of its own, from the thread it lives on, and reads the
// tray's colours (XcbTrayReading) whenever they may have changed: once at start, when a tray manager
// takes the tray selection (its MANAGER message on the root window) or its window goes, when the
// manager's `_NET_SYSTEM_TRAY_COLORS` changes, and when the icon window it follows is docked into a
// tray (reparented, then shown on screen). Events that come together make one reading. Each reading
// goes to `onRead`, on the watch's thread.
#include "platform/TrayColors.h"

#include <QByteArray>
#include <QObject>

#include <functional>

#include <xcb/xproto.h>

class QSocketNotifier;

namespace kv {

class XcbTrayWatch final : public QObject {
    Q_OBJECT
public:
    // `display` as DISPLAY names it; empty for DISPLAY itself.
    explicit XcbTrayWatch(QByteArray display) : display_(std::move(display)) {}
    ~XcbTrayWatch() override;

    // Connects and reads once; without a server, reads nothing ever after.
    void start();
    void reread();
    // Follows the icon window `icon` (0 for none): it is read again once a tray has docked it.
    void follow(xcb_window_t icon);

    std::function<void(const TrayColors&)> onRead;

private:
    struct Pending {
        bool manager; // the tray selection may have a new owner
        bool read;
    };
    void listen(xcb_window_t window, std::uint32_t mask);
    void watchManager();
    void take(const xcb_generic_event_t& event, Pending& pending);
    void drain(Pending pending = {false, false});

    QByteArray display_;
    xcb_connection_t* c_ = nullptr;
    int screen_ = 0;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE, managerMessage_ = XCB_ATOM_NONE, colors_ = XCB_ATOM_NONE;
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    xcb_window_t icon_ = XCB_WINDOW_NONE;
    bool iconShown_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kv
