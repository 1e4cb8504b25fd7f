#pragma once
// The geometry of one display, y-down in logical pixels, and the pure rules that keep a panel
// hanging from the top of a display inside what the display can show.
// Holds `ScreenInfo`, `Screens` (the displays now) and `PanelLimits`.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace kv {

struct ScreenInfo {
    QRectF frame;        // the whole display
    QRectF visibleFrame; // the part not taken by top bars, docks and panels
    qreal safeAreaTop = 0; // height the display itself keeps clear at its top (a camera housing); 0 here

    bool operator==(const ScreenInfo&) const = default;
};

// The displays attached, in the system's order, and the main one.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<ScreenInfo> all() const = 0;
    virtual std::optional<ScreenInfo> main() const = 0;
};

// What content hanging from the top of a display may take: its tallest and widest extent, and the
// height at its top that lies behind the top bar.
struct PanelLimits {
    qreal maxHeight = 520;
    qreal maxWidth = 748;
    qreal topInset = 0;

    bool operator==(const PanelLimits&) const = default;
};

// A panel keeps this far inside the visible frame.
inline constexpr qreal kPanelScreenMargin = 8;
// A panel is never shortened below this height.
inline constexpr qreal kPanelMinHeight = 100;

// Limits for a panel that hangs from the very top of `screen`, before anything is placed.
PanelLimits firstLimits(const ScreenInfo& screen);
// Limits for a panel whose top edge lies at `top` on `screen`.
PanelLimits limitsBelow(const ScreenInfo& screen, qreal top);
// The screen showing a panel whose top-left corner is `probe`: the first, in order, whose frame holds
// the pixel just below that corner; else the main screen; else none.
std::optional<ScreenInfo> screenFor(const std::vector<ScreenInfo>& screens, const std::optional<ScreenInfo>& main,
                                    QPointF probe);
// The first limits for the main screen, else the first screen; none without screens.
std::optional<PanelLimits> firstLimits(const Screens& screens);
// Places a panel of `size` with its top-left corner at `topLeft` inside the visible frame, 8 pixels from
// its edges: moved left or right to fit (a panel wider than the space ends at the left margin) and
// shortened, never below 100 and never moving its top edge, when it would reach below the bottom margin.
QRectF clampToVisible(const ScreenInfo& screen, QPointF topLeft, QSizeF size);

} // namespace kv
