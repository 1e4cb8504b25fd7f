/*
 * Covers the pure geometry that places the alert stack, with no widget or real display involved.
 * Each row gives a display, a stack size and possibly a tray button and an open panel, and expects
 * one exact rectangle. The stack starts at the top right of the visible frame, moves below
 * whatever it would meet, and is then pulled back so that it stays in the frame.
 */
#include "shell/AlertPlacement.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(AlertStackFrame, TopRightInsideTheVisibleFrameClearOfTheTrayButtonAndAnOpenPanel) {
    // A display whose top bar keeps 24 pixels, one whose tray keeps none (the button lies in the
    // visible frame), and the 1280-pixel display where the main panel spans x 266-1014.
    const ScreenInfo keeps{QRectF(0, 0, 1512, 982), QRectF(0, 24, 1512, 958)};
    // The first rectangle is the whole display, the second its visible frame.
    const ScreenInfo bare{QRectF(0, 0, 1512, 982), QRectF(0, 0, 1512, 982)};
    const ScreenInfo narrow{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800)};
    // Starts at x 1440, so the right-aligned stack begins at 1440 + 800 - 362 = 1878.
    const ScreenInfo right{QRectF(1440, 0, 800, 600), QRectF(1440, 0, 800, 560)};
    const QRect trayButton(1488, 0, 24, 24);
    // Ends at x 1014. On the 1280-pixel display the stack begins at 1280 - 362 = 918, so the two
    // meet and the stack drops to the panel's lower edge, 594.
    const QRect mainPanel(266, 0, 748, 594);
    const QSize stack(362, 140);
    struct Case {
        const char* what;
        ScreenInfo screen;
        std::optional<QRect> button, panel;
        QSize size;
        QRect expected;
    } cases[] = {
        {"the example display: flush with the visible frame's right edge", keeps, std::nullopt, std::nullopt, stack,
         QRect(1150, 24, 362, 140)},
        {"a button in the top bar, outside the visible frame", keeps, trayButton, std::nullopt, stack,
         QRect(1150, 24, 362, 140)},
        {"a button inside the visible frame: below it", bare, trayButton, std::nullopt, stack, QRect(1150, 24, 362, 140)},
        {"a button far to the left: no need to move", bare, QRect(10, 0, 24, 24), std::nullopt, stack,
         QRect(1150, 0, 362, 140)},
        {"an open panel the stack would meet: below it", narrow, std::nullopt, mainPanel, stack,
         QRect(918, 594, 362, 140)},
        {"the panel and a button: below the lower one", narrow, QRect(1256, 0, 24, 24), mainPanel, stack,
         QRect(918, 594, 362, 140)},
        {"a panel it does not meet", keeps, std::nullopt, QRect(382, 0, 748, 594), stack, QRect(1150, 24, 362, 140)},
        {"no room below the panel: as low as it fits", narrow, std::nullopt, mainPanel, QSize(362, 400),
         QRect(918, 400, 362, 400)},
        {"taller than the visible frame: from its top", narrow, std::nullopt, mainPanel, QSize(362, 900),
         QRect(918, 0, 362, 900)},
        {"wider than the visible frame: from its left", narrow, std::nullopt, std::nullopt, QSize(1400, 140),
         QRect(0, 0, 1400, 140)},
        {"a display to the right of another, top bar at the bottom", right, std::nullopt, std::nullopt, stack,
         QRect(1878, 0, 362, 140)},
    };
    // When the room below runs out, staying in the frame wins over clearing the panel: 594 + 400
    // exceeds 800, so the stack goes to 800 - 400 = 400.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(alertStackFrame(c.size, c.screen, c.button, c.panel), c.expected);
    }
}

TEST(AlertStackFrame, NoneWithoutContentOrDisplay) {
    const ScreenInfo display{QRectF(0, 0, 1512, 982), QRectF(0, 24, 1512, 958)};
    // One side of a single pixel is enough to count as no content, whatever the other side is.
    for (QSize nothing : {QSize(1, 40), QSize(40, 1), QSize(0, 0)})
        EXPECT_EQ(alertStackFrame(nothing, display, std::nullopt, std::nullopt), std::nullopt);
    // The size is one that gets a frame above, so only the absent display can be the reason for no
    // result.
    EXPECT_EQ(alertStackFrame(QSize(362, 140), std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

} // namespace
