#pragma once
// Keyboard and pointer input: per-type idle times and the devices that produce input.
// Only times and device identity pass through here, never what was typed.
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// The input event types whose idle times are asked for (values as the desktop's event types number them).
enum class InputEventType {
    leftMouseDown = 1,
    rightMouseDown = 3,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseDragged = 27,
};

// One input device as the device watcher reports it.
struct InputDevice {
    QString id;                      // identity: equal ids name the same device
    bool keyboard = false;           // a keyboard; otherwise a pointing device
    std::optional<QString> product;  // product name, when the device has one
    std::optional<QString> transport; // "USB", "Bluetooth", "I2C", ...
    std::optional<bool> builtIn;     // the device says whether it is built in

    bool operator==(const InputDevice&) const = default;
};

class InputSource {
public:
    virtual ~InputSource() = default;

    // Whether this process may watch input devices (names and per-device input).
    virtual bool checkAccess() = 0;
    // Starts tracking input for the idle times.
    virtual void open() = 0;
    // Stops tracking; drops the device handler.
    virtual void close() = 0;
    // Calls `handler` on the main thread with the device of each input while open (empty: none).
    virtual void setDeviceHandler(std::function<void(const InputDevice&)> handler) = 0;
    // Seconds since the last event of the type; +infinity when none is known.
    virtual double secondsSinceLastEvent(InputEventType type) = 0;
};

} // namespace kv
