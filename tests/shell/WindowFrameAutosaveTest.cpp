/*
 * Checks how a window frame is kept as text and when it may be used again. The text must be four
 * integers, x, y, width and height, parted by single spaces, and a zero width is refused; a frame
 * is then restorable if part of it lies on an attached display.
 */
#include "shell/WindowFrameAutosave.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(WindowFrameAutosave, ReadsOnlyWellFormedFrames) {
    struct Case {
        const char* text;
        std::optional<QRect> frame;
    } cases[] = {
        {"10 20 672 680", QRect(10, 20, 672, 680)},
        {"-1512 0 700 480", QRect(-1512, 0, 700, 480)},
        {"10 20 672", std::nullopt},
        {"10 20 672 680 1", std::nullopt},
        {"10 20 0 680", std::nullopt},
        {"10  20 672 680", std::nullopt},
        {"a b c d", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WindowFrameAutosave::parse(QString::fromLatin1(c.text)), c.frame);
    }
    EXPECT_EQ(WindowFrameAutosave::parse(WindowFrameAutosave::format(QRect(-3, 4, 5, 6))), QRect(-3, 4, 5, 6));
}

TEST(WindowFrameAutosave, RestoresOnlyOntoAnAttachedDisplay) {
    const std::vector<QRectF> displays{QRectF(0, 0, 1512, 982), QRectF(1512, 0, 1920, 1080)};
    EXPECT_EQ(WindowFrameAutosave::restorable(QRect(2000, 100, 700, 480), displays), QRect(2000, 100, 700, 480));
    // Reaches from -600 to 100, so a strip 100 wide still lies on the first display.
    EXPECT_EQ(WindowFrameAutosave::restorable(QRect(-600, 10, 700, 480), displays), QRect(-600, 10, 700, 480));
    // The displays end at 1512 + 1920 = 3432, left of this frame.
    EXPECT_EQ(WindowFrameAutosave::restorable(QRect(4000, 100, 700, 480), displays), std::nullopt);
    EXPECT_EQ(WindowFrameAutosave::restorable(std::nullopt, displays), std::nullopt);
    EXPECT_EQ(WindowFrameAutosave::restorable(QRect(0, 0, 10, 10), {}), std::nullopt);
}

} // namespace
