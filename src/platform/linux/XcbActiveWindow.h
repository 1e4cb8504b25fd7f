#pragma once
// The window the window manager calls active (EWMH `_NET_ACTIVE_WINDOW` on the root window), read on
// Qt's own X connection once at start and again each time the window manager changes it, and kept.
// Off X11, and with a window manager that names none, it is unknown.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

#include <xcb/xproto.h>

namespace kv {

class XcbActiveWindow final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbActiveWindow(QObject* parent = nullptr);
    ~XcbActiveWindow() override;

    // True while a window of another client is active; false while one of this application's or none
    // is (the window manager keeping the focus itself as it hands it over); empty when unknown.
    std::optional<bool> othersActive() const { return othersActive_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    void read();

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    std::optional<bool> othersActive_;
};

} // namespace kv
