#pragma once
// The scroll bar of the glass panels: a slim translucent handle with no groove, kept inside the
// glass. A scrolling area is inset from the panel's sides by the flares, so that the bar lies on the
// glass, and the handle stops short of the glass's rounded bottom corner, which the area reaches.
#include <QtGlobal>

class QAbstractScrollArea;
class QScrollBar;

namespace kv {

// The slim bar, with a bottom margin that clears the glass's corner.
struct GlassScrollBar {
    static constexpr int kWidth = 8;
    static constexpr int kSideMargin = 2;
    static constexpr int kTopMargin = 2;
    // The handle's end clears a 24-point corner 2 points in from the glass's side: 24 − √(24² − 22²) < 16.
    static constexpr int kBottomMargin = 16;
    // How far a scrolling area keeps from each side of the panel: the flares' width.
    static constexpr int kSideInset = 10;

    // Gives the area's vertical bar the glass look.
    static void apply(QAbstractScrollArea* area);
};

} // namespace kv
