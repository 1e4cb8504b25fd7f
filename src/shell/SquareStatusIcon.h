#pragma once
// The status image for a tray, whose slot is square: the brand mark fills the square's full height in
// every state, and the colours of the menu-bar image's dots (the sensors in use, in order, then the
// orange of a feed that is not reporting) share one round badge over the mark's lower right corner,
// one equal slice each, clockwise from the top. The badge grows with the number of colours, so that
// each slice stays legible at 16 pixels. The mark is cut away around the badge so that the colours
// read on it. Without the mark the badge fills most of the square.
#include <QColor>
#include <QImage>

#include <array>
#include <vector>

namespace kv {

class SquareStatusIcon {
public:
    SquareStatusIcon() = delete;

    // The sizes trays ask for, in pixels.
    static constexpr std::array<int, 5> kSizes{16, 22, 24, 32, 48};
    // The badge's diameter against the side of the square: with the mark, for one colour and for
    // each further one up to the largest; without the mark.
    static constexpr qreal kBadge = 0.5;
    static constexpr qreal kBadgeGrowth = 0.05;
    static constexpr qreal kBadgeLargest = 0.7;
    static constexpr qreal kBadgeAlone = 0.75;

    // One image `side` pixels square; `ink` colours the mark (none drawn when `showMark` is false).
    static QImage render(int side, bool showMark, const QColor& ink, const std::vector<QColor>& dots);
    // Where the badge of `colours` slices lies in a square of `side` pixels.
    static QRectF badgeRect(int side, bool showMark, int colours);
};

} // namespace kv
