// A glass panel on a real X server: Xvfb started by the test (no window manager), a child program that
// shows a panel on it and reports what the server sees.
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

std::map<QString, QString> runChild(test::XDesktop& desktop) {
    desktop.env().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/glass_panel_child"), {});
}

TEST(GlassPanelEndToEnd, PlacedAndShapedOnAnXServerThatHasNoCompositor) {
    if (!test::XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    test::XDesktop desktop(QSize(1280, 800));
    ASSERT_TRUE(desktop.startServer()) << "the X server did not come up";
    const std::map<QString, QString> r = runChild(desktop);
    ASSERT_FALSE(r.count("error")) << r.at("error").toStdString();
    EXPECT_EQ(r.at("compositor.before"), "0");
    // 320 × 260 at (60, 0) on a 1280 × 800 screen with no top bar: placed as asked.
    EXPECT_EQ(r.at("target"), "60,0,320,260");
    EXPECT_EQ(r.at("server"), r.at("target"));
    EXPECT_EQ(r.at("opaque"), "1");
    EXPECT_GT(r.at("shape.rectangles").toInt(), 1); // cut to the silhouette, not one plain rectangle
    EXPECT_EQ(r.at("compositor.after"), "1");
}

} // namespace
} // namespace kv
