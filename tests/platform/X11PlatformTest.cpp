/*
 * Checks that preferX11Platform() replaces an empty or wayland QT_QPA_PLATFORM with xcb, while a
 * request for offscreen, which needs no display server, is left as it was.
 */
#include "platform/linux/X11Platform.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(X11Platform, ForcedUnlessOffscreenIsAsked) {
    const struct {
        const char* asked;
        const char* kept;
    } cases[] = {{"", "xcb"}, {"wayland", "xcb"}, {"xcb", "xcb"}, {"offscreen", "offscreen"}};
    for (const auto& c : cases) {
        test::ScopedEnv env("QT_QPA_PLATFORM", c.asked);
        preferX11Platform();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.kept)) << c.asked;
    }
}

} // namespace
} // namespace kv
