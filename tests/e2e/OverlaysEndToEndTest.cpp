// The alert cards on a real X desktop with a compositor (Xvfb, openbox, trayer, xcompmgr; see
// support/XDesktop.h): the window shows the cards' shadows but takes the pointer only on the cards,
// lies inside the screen, and keeps clear of the tray icon and of an open main panel.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kv::test;

namespace {

QRect rectOf(const XWindow& w) { return QRect(w.x, w.y, w.width, w.height); }

QRect frameFrom(const QString& text) {
    const QStringList n = text.split(u',');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

TEST(OverlaysEndToEnd, UnderACompositorCardShadowsAndTheTrayIconTakeTheirOwnClicks) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    constexpr int kWidth = 1512, kHeight = 982;
    TempDir home;
    QProcess app, client;
    XDesktop desktop(QSize(kWidth, kHeight));
    // A tray that keeps no strip: the screen's available area holds its icons, so only the
    // application can keep the cards off the icon.
    desktop.setTrayKeepsItsStrip(false);
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    ASSERT_TRUE(desktop.startCompositor()) << "the compositor did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/shell/overlays.scenario"));
    // Another client's window under the top right, where the cards show.
    desktop.launch(client, QStringLiteral(KV_BUILD_DIR "/helpers/x_client"),
                   {QStringLiteral("window"), QStringLiteral("700"), QStringLiteral("0"), QStringLiteral("812"),
                    QStringLiteral("700")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.windowsOf(client.processId()).empty(); }, 60000));
    desktop.launch(app, QStringLiteral(KV_DEMO_APP), {});
    const qint64 pid = app.processId();
    const std::optional<XWindow> slot = desktop.traySlot(pid);
    ASSERT_TRUE(slot) << "no tray icon appeared";

    QFile go(home.file(QStringLiteral("overlays-go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    std::optional<XWindow> alerts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        alerts = desktop.named(pid, QStringLiteral("Kestravine alerts"));
        return alerts && alerts->width == 362 && alerts->height > 200; // both cards, placed
    }, 30000)) << "the alert cards did not show";

    // Wholly on the screen (no strut: the whole screen is available), below the tray icon.
    EXPECT_GE(alerts->x, 0);
    EXPECT_LE(alerts->x + alerts->width, kWidth);
    EXPECT_LE(alerts->y + alerts->height, kHeight);
    EXPECT_FALSE(rectOf(*alerts).intersects(rectOf(*slot))) << "the cards cover the tray icon";

    // A click on the shadow beside a card, and one on the shadow below the last card, reach the window
    // below. (Cards sit 24 pixels in from the window's sides and bottom; their shadows reach 15 pixels
    // out, 18 below.) The window manager frames each window and gives the frame the window's input
    // shape once told of it after taking the window in: each click waits until the pointer there finds
    // what it finds on a part of the other window nothing covers.
    const XWindow other = desktop.windowsOf(client.processId()).front();
    const QPoint clear(other.x + other.width - 10, other.y + other.height - 10);
    const auto clickReachesOther = [&](QPoint at) {
        if (!other.contains(at.x(), at.y())) {
            ADD_FAILURE() << "the other window is not under " << at.x() << "," << at.y();
            return false;
        }
        const qint64 below = desktop.windowAt(clear.x(), clear.y());
        (void)QTest::qWaitFor([&] { return desktop.windowAt(at.x(), at.y()) == below; }, 30000);
        const qsizetype pressed = desktop.log().count(QStringLiteral("x_client] pressed"));
        desktop.click(at.x(), at.y());
        return QTest::qWaitFor([&] { return desktop.log().count(QStringLiteral("x_client] pressed")) > pressed; }, 30000);
    };
    const QPoint margins[] = {{alerts->x + 14, alerts->y + 8 + 30},
                              {alerts->x + 24 + 100, alerts->y + alerts->height - 12}};
    for (const QPoint& at : margins)
        EXPECT_TRUE(clickReachesOther(at)) << "the shadow at " << at.x() << "," << at.y() << " took the click";
    ASSERT_TRUE(desktop.named(pid, QStringLiteral("Kestravine alerts"))) << "the cards went before the clicks could tell";

    // A click on the tray icon while the cards show opens the main panel.
    std::optional<XWindow> panel;
    EXPECT_TRUE(desktop.clickTraySlot(pid, [&] {
        for (const XWindow& g : desktop.windowsOf(pid))
            if (g.width > 400 && g.name != QStringLiteral("Kestravine alerts") && !g.name.startsWith(QStringLiteral("Kestravine pill")))
                panel = g;
        return panel.has_value();
    })) << "the tray clicks opened no panel";
    if (!panel) return;

    // The panel too takes the pointer only where it paints: its band's corner beside the dock lets a
    // click through to the window below.
    const QPoint corner(panel->x + panel->width - 10, panel->y + panel->height - 10);
    EXPECT_TRUE(clickReachesOther(corner)) << "the panel's transparent corner took the click";
}

TEST(OverlaysEndToEnd, ACardThatComesWhileTheMainPanelIsOpenLeavesItsButtonsClickable) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    XDesktop desktop(QSize(1280, 800));
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    ASSERT_TRUE(desktop.startCompositor()) << "the compositor did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    std::map<QString, QString> r = desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/overlays_child"), {},
                                                     [&](const QStringList& words) {
        if (words[0] == QStringLiteral("click")) desktop.click(words.value(1).toInt(), words.value(2).toInt());
    });
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    const QRect panel = frameFrom(r[QStringLiteral("panel")]), alerts = frameFrom(r[QStringLiteral("alerts")]);
    EXPECT_FALSE(panel.intersects(alerts)) << "panel " << r[QStringLiteral("panel")].toStdString() << ", alerts "
                                           << r[QStringLiteral("alerts")].toStdString();
    EXPECT_LE(alerts.x() + alerts.width(), 1280);
    EXPECT_EQ(r[QStringLiteral("click.alerts")], QStringLiteral("1")) << "the card had gone before the click";
    EXPECT_EQ(r[QStringLiteral("history.opened")], QStringLiteral("1")) << "the History button took no click";
}

} // namespace
