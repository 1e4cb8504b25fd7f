#pragma once
// What the system tray tells about its own colours, so that an icon can be drawn to show on it.
#include <QColor>

#include <optional>

namespace kv {

struct TrayColors {
    // The colour the tray asks its icons to draw in, where it publishes one.
    std::optional<QColor> foreground;
    // The colour the tray is drawn in, where it can be read.
    std::optional<QColor> background;
    bool operator==(const TrayColors&) const = default;
};

class TrayPalette {
public:
    virtual ~TrayPalette() = default;
    // Read afresh on each call: a tray may come, go or change its colours at any time. Both absent
    // when the tray tells nothing (a StatusNotifier host, or no tray at all).
    virtual TrayColors read() const = 0;
};

} // namespace kv
