// Switching between the glass panels on a real X desktop whose window manager is slow to hand the
// focus over (openbox on one busy processor): see helpers/panel_switch_child. The panel a switch
// opens stays open, whichever way the switch goes.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace kv::test;

namespace {

TEST(PanelSwitchEndToEnd, APanelOpenedBySwitchingStaysOpenWhileASlowWindowManagerHandsItTheFocus) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    XDesktop desktop;
    ASSERT_TRUE(desktop.startServer() && desktop.startSessionBus() && desktop.startSlowWindowManager() &&
                desktop.startTray())
        << "the desktop did not come up";
    // A feed that reports nothing and stays open: nothing moves in the panels between a look and a click.
    const QString quiet = home.path() + QStringLiteral("/quiet.scenario");
    QFile scenario(quiet);
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly) && scenario.write("@wait\n") > 0);
    scenario.close();
    desktop.useHome(home, quiet);
    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/panel_switch_child"), {QStringLiteral(KV_LOG_STANDIN)}, [&](const QStringList& words) {
            if (words.value(0) == QStringLiteral("click")) desktop.click(words.value(1).toInt(), words.value(2).toInt());
        });
    const auto at = [&](const char* key) { return r[QString::fromLatin1(key)].toStdString(); };
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << at("error");
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    EXPECT_EQ(at("closed"), "") << "the panel a switch opened closed again, after " << at("switches") << " switches";
    EXPECT_EQ(at("switches"), "25");
}

} // namespace
