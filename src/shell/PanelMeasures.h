#pragma once
// The sizes of the main and away panels' content, from the limits their glass panel publishes.
#include <QtGlobal>

namespace kv {

struct MainPanelMeasures {
    static constexpr qreal kMaxWidth = 748;
    static constexpr qreal kWideFrom = 640;
    static constexpr qreal kDockBand = 74;
    static constexpr qreal kHeaderHeight = 40;
    static constexpr qreal kMinBand = 220;
    static constexpr qreal kMinBody = 160;

    static qreal width(qreal maxWidth);
    // Sections side by side from 640 on, one above the other below.
    static bool isWide(qreal maxWidth);
    // The tallest the body may be before it scrolls.
    static qreal maxBodyHeight(qreal maxHeight, qreal topInset);
};

struct AwayPanelMeasures {
    static constexpr qreal kMaxWidth = 520;
    static constexpr qreal kDockBand = 74;
    static constexpr qreal kHeaderBand = 64;
    static constexpr qreal kMinBody = 160;

    static qreal width(qreal maxWidth);
    static qreal maxBodyHeight(qreal maxHeight, qreal topInset);
};

} // namespace kv
