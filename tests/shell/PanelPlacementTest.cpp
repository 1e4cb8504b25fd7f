/*
 * Checks with plain rectangles, and no real screen, where a panel's top-left corner goes: centred
 * across one display, level with its top edge. The item's position picks the display, then the
 * main one serves, then the first in the list. With no display there is no position.
 */
#include "shell/PanelPlacement.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(OverviewTopLeft, HangsCentredFromTheTopOfTheItemsDisplay) {
    const ScreenInfo first{QRectF(0, 0, 1512, 982), QRectF(0, 24, 1512, 958)};
    const ScreenInfo second{QRectF(1512, 0, 1920, 1080), QRectF(1512, 0, 1920, 1040)};
    const QRectF onFirst(1400, 2, 24, 22), onSecond(3300, 2, 24, 22);
    struct Case {
        const char* what;
        std::vector<ScreenInfo> screens;
        std::optional<ScreenInfo> main;
        std::optional<QRectF> item;
        // For a width of 400, the first display gives (1512 - 400) / 2 = 556, and the second 1512
        // + (1920 - 400) / 2.
        std::optional<QPointF> expected;
    } cases[] = {
        {"the example display", {first}, first, onFirst, QPointF(556, 0)},
        {"hidden item: the main display", {first, second}, second, std::nullopt, QPointF(1512 + 760, 0)},
        {"item on the second display", {first, second}, first, onSecond, QPointF(1512 + 760, 0)},
        {"item off every display: the main one", {first, second}, first, QRectF(9000, 0, 20, 20), QPointF(556, 0)},
        {"no main display: the first", {second, first}, std::nullopt, std::nullopt, QPointF(1512 + 760, 0)},
        {"no display at all", {}, std::nullopt, onFirst, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(overviewTopLeft(QSizeF(400, 300), c.screens, c.main, c.item), c.expected);
    }
}

TEST(OverviewTopLeft, UsesTheWholeFrameNotTheVisibleOne) {
    // A display below another: the panel hangs from its own top edge.
    const ScreenInfo upper{QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050)};
    const ScreenInfo lower{QRectF(0, 1080, 1280, 800), QRectF(0, 1110, 1280, 770)};
    // (1280 - 280) / 2 is 500; the visible area would have given a top of 1110.
    EXPECT_EQ(overviewTopLeft(QSizeF(280, 10), {upper, lower}, lower, std::nullopt), QPointF(500, 1080));
}

} // namespace
