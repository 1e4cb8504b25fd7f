// Tab through the settings panel and the Activity Inspector with the real keyboard on a real X
// desktop, and a panel opened again by a click: see helpers/focus_order_child. Every stop shows the
// kit's ring, the stops follow the eye, and a panel the pointer opened shows no ring.
#include "e2e/HelperDesktop.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

using namespace kv::test;

namespace {

using FocusOrderEndToEnd = HelperDesktop;

TEST_F(FocusOrderEndToEnd, TabFollowsTheEyeWithARingAtEveryStopAndAClickOpensWithoutARing) {
    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/focus_order_child"), {QStringLiteral(KV_SCREENS_DIR)}, [&](const QStringList& words) {
            if (words.value(0) == QStringLiteral("click")) desktop.click(words.value(1).toInt(), words.value(2).toInt());
        });
    const auto at = [&](const char* key) { return r[QString::fromLatin1(key)].toStdString(); };
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << at("error");
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    // The settings panel: tabs, then the section, then the dock; nothing but controls with a ring.
    EXPECT_EQ(at("settings.opened.order"), "tabs,content,dock") << "in the section it opens on";
    EXPECT_EQ(at("settings.opened.unringed"), "") << "stops that showed no ring";
    EXPECT_EQ(at("settings.order"), "tabs,content,dock");
    EXPECT_EQ(at("settings.unringed"), "") << "stops that showed no ring";
    EXPECT_EQ(at("settings.shows"), "1");
    // The main panel: a ring at every stop, the panel itself none of them.
    EXPECT_GT(QString::fromStdString(at("main.stops")).toInt(), 3);
    EXPECT_EQ(at("main.unringed"), "") << "stops that showed no ring";
    // Opened again by a click, the panel shows no ring, also where the keyboard left its focus.
    EXPECT_EQ(at("mouse.shows"), "0") << "focus on " << at("mouse.focus");
    EXPECT_LE(QString::fromStdString(at("mouse.ring")).toInt(), 10) << "ring pixels on screen, focus on " << at("mouse.focus");

    // The inspector: search field, Refresh, the tabs, the table, and out again; Down moves by row.
    EXPECT_EQ(at("network.order"), "search,Refresh,tabs,table");
    EXPECT_EQ(at("network.unringed"), "");
    EXPECT_EQ(at("table.down"), "1");
    EXPECT_EQ(at("files.order"), "Choose File or Folder…,Refresh,Clear,tabs,table");
    EXPECT_EQ(at("files.unringed"), "");
    if (HasFailure()) desktop.printLog();
}

} // namespace
