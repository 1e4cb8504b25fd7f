#pragma once
// The colours of an Away tracking card, on or off, and the two violets of the Away section.
// Holds `AwayCardLook` and `AwayColors`.
#include <QColor>

namespace kv {

struct AwayCardLook {
    QColor iconForeground;
    QColor iconBackground;
    QColor border;
    bool operator==(const AwayCardLook&) const = default;
};

class AwayColors {
public:
    AwayColors() = delete;
    static QColor violet() { return QColor(158, 107, 255); }      // #9E6BFF
    static QColor lightViolet() { return QColor(197, 163, 255); } // #C5A3FF
};

// A card's look follows its own setting only, whether Away mode is on or not.
AwayCardLook awayCardLook(bool on);

// The tracking grid is drawn at this opacity, and takes no clicks, while Away mode is off.
inline constexpr double kAwayGridOffOpacity = 0.45;
inline double awayGridOpacity(bool awayMode) { return awayMode ? 1.0 : kAwayGridOffOpacity; }

} // namespace kv
