// The main panel with the real keyboard on a real X desktop (Xvfb, openbox, trayer): Tab shows where
// the focus is at every stop, and Space on the Away mode switch flips it.
#include "e2e/HelperDesktop.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

using PanelKeyboardEndToEnd = test::HelperDesktop;

TEST_F(PanelKeyboardEndToEnd, TabShowsTheRingAtEveryStopAndSpaceFlipsTheAwaySwitch) {
    std::map<QString, QString> r =
        desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/panel_keyboard_child"), {QStringLiteral(KV_SCREENS_DIR)});
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    EXPECT_GT(r[QStringLiteral("stops")].toInt(), 0);
    EXPECT_EQ(r[QStringLiteral("unringed")], QString()) << "focus without a ring on screen";
    EXPECT_NE(r[QStringLiteral("away.after")], r[QStringLiteral("away.before")]) << "Space on the switch flips it";
}

} // namespace
} // namespace kv
