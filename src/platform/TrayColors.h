#pragma once
// What the system tray tells about its own colours, so that an icon can be drawn to show on it.
#include <QColor>

#include <functional>
#include <optional>

namespace kv {

struct TrayColors {
    // The colour the tray asks its icons to draw in, where it publishes one.
    std::optional<QColor> foreground;
    // The colour the tray is drawn in, where it can be read.
    std::optional<QColor> background;
    bool operator==(const TrayColors&) const = default;
};

// Follows the tray's colours. They are read when something tells that they may have changed (the
// icon docked into a tray, another tray took over, the tray announced new colours, the desktop's
// colour scheme changed), away from the caller, and kept: `colors()` waits on nothing.
class TrayPalette {
public:
    virtual ~TrayPalette() = default;
    // The colours as last read. Both absent when the tray tells nothing (a StatusNotifier host, no
    // tray at all) or before the first reading.
    virtual TrayColors colors() const = 0;
    // The desktop's colour scheme changed: a tray may follow it without saying so.
    virtual void reread() = 0;
    // The icon was shown (again): its colours are read once a tray has docked it.
    virtual void iconShown() = 0;

    // Called on the main thread when a reading differs from the colours before.
    std::function<void()> onChange;
};

} // namespace kv
