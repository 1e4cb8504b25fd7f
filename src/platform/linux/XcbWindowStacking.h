#pragma once
// The window stacking on X11. Requests go through Qt's own X connection, in order with Qt's; the root
// window's substructure (windows made, mapped, restacked, framed) is followed on a connection of its
// own, read as its events come in, so that whether the kept windows are covered is known without a
// round trip. Without an X server (the offscreen platform) it does nothing.
#include "platform/RestackPacer.h"
#include "platform/RootStacking.h"
#include "platform/WindowStacking.h"

#include <QByteArray>
#include <QObject>

#include <xcb/xproto.h>

class QSocketNotifier;

namespace kv {

class XcbWindowStacking final : public QObject, public WindowStacking {
public:
    // Starts following the root's children at once: the frames a window manager makes for the
    // application's windows are learnt as they are made. `display` as DISPLAY names it; empty for
    // DISPLAY itself.
    XcbWindowStacking(Clock& clock, Scheduler& scheduler, const QByteArray& display = {});
    ~XcbWindowStacking() override;

    void raise(Window window) override;
    void stackBelow(Window window, Window other) override;
    void keepOnTop(std::vector<Window> kept, std::vector<Window> over) override;

private:
    void start(const QByteArray& display);
    void drain();
    void take(const xcb_generic_event_t& event);
    RootStacking::Window topLevel(Window window);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::uint32_t treeSequence_ = 0; // events from before the first look at the tree are in it already
    QSocketNotifier* notifier_ = nullptr;
    RootStacking stacking_;
    std::vector<RootStacking::Window> kept_, over_;
    RestackPacer pacer_;
};

} // namespace kv
