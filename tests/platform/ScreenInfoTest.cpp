#include "platform/ScreenInfo.h"

#include "support/FakeScreens.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::screenA;
using test::screenB;

TEST(ScreenInfo, FirstLimitsComeFromTheMainScreenElseTheFirstElseStayUnset) {
    test::FakeScreens screens;
    EXPECT_FALSE(firstLimits(screens).has_value());
    EXPECT_EQ(PanelLimits{}, (PanelLimits{520, 748, 0})); // what a viewport keeps without screens

    screens.screens = {screenB(), screenA()};
    EXPECT_EQ(firstLimits(screens), (PanelLimits{550, 784, 10})); // no main: the first
    screens.mainScreen = screenA();
    EXPECT_EQ(firstLimits(screens), (PanelLimits{890, 1424, 27}));
}

TEST(ScreenInfo, TheScreenHoldingThePixelBelowTheProbeWins) {
    const std::vector<ScreenInfo> both{screenA(), screenB()};
    const struct {
        QPointF probe;
        std::optional<ScreenInfo> main;
        std::optional<ScreenInfo> expected;
    } cases[] = {
        {{1600, 0}, screenA(), screenB()},
        {{700, 0}, screenB(), screenA()},
        {{1439, 10}, screenB(), screenA()},  // last column of A
        {{1440, 10}, screenA(), screenB()},  // first column of B
        {{1600, 599}, screenA(), screenA()}, // the pixel below lies under B: the main screen
        {{5000, 0}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(screenFor(both, c.main, c.probe), c.expected) << c.probe.x() << "," << c.probe.y();
}

TEST(ScreenInfo, LimitsBelowThePlacementPoint) {
    EXPECT_EQ(limitsBelow(screenB(), 0), (PanelLimits{550, 784, 10}));
    EXPECT_EQ(limitsBelow(screenA(), 0), (PanelLimits{890, 1424, 27}));
    EXPECT_EQ(limitsBelow(screenA(), 300.5), (PanelLimits{589, 1424, 27})); // floor(900 − 300.5 − 10)
    EXPECT_EQ(limitsBelow(screenA(), 850).maxHeight, 100);                   // never below 100
    ScreenInfo housing = screenB();
    housing.safeAreaTop = 32;
    EXPECT_EQ(limitsBelow(housing, 0).topInset, 32);
}

TEST(ScreenInfo, ClampKeepsEightPixelsInsideTheVisibleFrame) {
    const struct {
        QPointF topLeft;
        QSizeF size;
        QRectF expected;
    } cases[] = {
        {{1600, 0}, {300, 400}, {1600, 0, 300, 400}},    // fits
        {{1600, 0}, {1000, 300}, {1448, 0, 1000, 300}},  // wider than the screen: left margin
        {{2100, 0}, {300, 300}, {1932, 0, 300, 300}},    // off the right edge: right margin
        {{1300, 0}, {300, 300}, {1448, 0, 300, 300}},    // off the left edge
        {{1600, 0}, {400, 700}, {1600, 0, 400, 552}},    // too tall: ends 8 above the visible bottom
        {{1600, 500}, {400, 700}, {1600, 500, 400, 100}}, // never shorter than 100, top kept
    };
    for (const auto& c : cases) EXPECT_EQ(clampToVisible(screenB(), c.topLeft, c.size), c.expected);
}

} // namespace
} // namespace kv
