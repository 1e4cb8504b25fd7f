// The application on a real X desktop of the test's own (see support/XDesktop.h): Xvfb, openbox, a
// tray (trayer) and xdotool for the pointer, a private session bus and temporary home, config, data
// and runtime folders (deep ones, with paths longer than a socket address holds). The demo build
// replays a scenario through the stand-in log tool. Skips only where Xvfb is not installed.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <map>
#include <optional>

using namespace kv::test;

namespace {

constexpr int kWidth = 1512, kHeight = 982;

// The floating pill's and the alert cards' windows.
bool isOverlay(const XWindow& g) { return g.name.startsWith(QStringLiteral("Kestravine pill")) || g.name == QStringLiteral("Kestravine alerts"); }

TEST(DesktopEndToEnd, TrayClickOpensThePanelOutsideClickClosesItSigtermWritesTheHistory) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    QProcess app, client;
    XDesktop desktop(QSize(kWidth, kHeight));
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    const QString root = desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    // The desktop is up, its tray showing, before the application looks for it.
    desktop.launch(app, QStringLiteral(KV_DEMO_APP), {});
    const qint64 pid = app.processId();

    // The tray slot: the application's one small window, embedded in the tray at the top right.
    std::optional<XWindow> slot = desktop.traySlot(pid);
    ASSERT_TRUE(slot) << "no tray icon appeared";
    EXPECT_GT(slot->x, kWidth / 2);

    // A click on the slot shows the main panel, centred at the top of the display. A click that
    // lands while the tray is still embedding the icon is lost: try again a few times.
    std::optional<XWindow> panel;
    const auto findPanel = [&] {
        panel.reset();
        for (const XWindow& g : desktop.windowsOf(pid))
            if (g.width > slot->width && !isOverlay(g)) panel = g;
        return panel.has_value();
    };
    ASSERT_TRUE(desktop.clickTraySlot(pid, findPanel)) << "no panel appeared after clicks on the tray slot";
    QTest::qWait(400); // the slide lasts 0.22 s; let it end before the picture
    for (const XWindow& g : desktop.windowsOf(pid))
        if (g.window == panel->window) panel = g;
    EXPECT_EQ(panel->x, (kWidth - panel->width) / 2);
    EXPECT_EQ(panel->y, 0);

    QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
    QProcess grab;
    grab.setProcessEnvironment(desktop.env());
    grab.start(QStringLiteral(KV_BUILD_DIR "/helpers/x_client"),
               {QStringLiteral("grab"), QStringLiteral(KV_SCREENS_DIR "/e2e-main-panel.png")});
    EXPECT_TRUE(grab.waitForFinished(60000));
    EXPECT_EQ(grab.exitCode(), 0);

    // A click on another client's window closes the panel.
    desktop.launch(client, QStringLiteral(KV_BUILD_DIR "/helpers/x_client"), {QStringLiteral("window")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.windowsOf(client.processId()).empty(); }, 60000));
    desktop.click(240, 550);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const XWindow& g : desktop.windowsOf(pid))
            if (g.window == panel->window) return false;
        return true;
    }, 30000)) << "the panel stayed open";

    // A second launch asks the running one to show its main panel and leaves at once.
    QProcess second;
    desktop.launch(second, QStringLiteral(KV_DEMO_APP), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(findPanel, 30000)) << "the reopen request showed nothing";

    // SIGTERM: an orderly quit with the owner-only mask, the live session interrupted, the history written.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_TRUE(status.readAll().contains("Umask:\t0077"));
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    const QString events = root + QStringLiteral("/data/Kestravine/events.json");
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(events).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile file(events);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray history = QJsonDocument::fromJson(file.readAll()).array();
    QStringList sensors;
    bool locationInterrupted = false;
    for (const QJsonValue& v : history) {
        const QJsonObject e = v.toObject();
        sensors << e.value(QStringLiteral("sensor")).toString();
        EXPECT_TRUE(e.contains(QStringLiteral("end"))) << "an event left open";
        if (e.value(QStringLiteral("sensor")).toString() == QStringLiteral("location"))
            locationInterrupted = e.value(QStringLiteral("interrupted")).toBool();
    }
    for (const char* s : {"mic", "camera", "screen", "location"}) EXPECT_TRUE(sensors.contains(QLatin1String(s))) << s;
    EXPECT_TRUE(locationInterrupted);
}

TEST(DesktopEndToEnd, OverlaysTakeTheFirstClickLetMarginClicksThroughAndStayBelowTheMainPanel) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    QProcess app, client;
    XDesktop desktop(QSize(kWidth, kHeight));
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/shell/overlays.scenario"));
    desktop.launch(client, QStringLiteral(KV_BUILD_DIR "/helpers/x_client"), {QStringLiteral("window")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.windowsOf(client.processId()).empty(); }, 60000));
    const XWindow other = desktop.windowsOf(client.processId()).front();
    desktop.launch(app, QStringLiteral(KV_DEMO_APP), {});
    const qint64 pid = app.processId();

    // The main panel opens (a second launch asks for it) before the sensors report; the first
    // instance answers once its tray icon shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.windowsOf(pid).empty(); }, 60000)) << "the application shows nothing";
    std::optional<XWindow> panel;
    const auto findPanel = [&] {
        for (const XWindow& g : desktop.windowsOf(pid))
            if (g.width > 200 && g.y == 0 && !isOverlay(g)) panel = g;
        return panel.has_value();
    };
    for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
        QProcess second;
        desktop.launch(second, QStringLiteral(KV_DEMO_APP), {});
        EXPECT_TRUE(second.waitForFinished(30000));
        (void)QTest::qWaitFor(findPanel, 15000);
    }
    ASSERT_TRUE(panel) << "no main panel";

    // Only now do the sensors report, so the pill's few seconds start while the test watches.
    QFile go(home.file(QStringLiteral("overlays-go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();

    // Both show, then take their places once fitted to their content.
    std::optional<XWindow> pill, alerts;
    (void)QTest::qWaitFor([&] {
        pill = desktop.named(pid, QStringLiteral("Kestravine pill"));
        alerts = desktop.named(pid, QStringLiteral("Kestravine alerts"));
        return pill && alerts && pill->x == (kWidth - pill->width) / 2 && pill->width == 262 && alerts->width == 362;
    }, 15000);
    ASSERT_TRUE(pill && alerts) << "the pill or the alert cards did not show";
    EXPECT_EQ(pill->x, (kWidth - pill->width) / 2);
    EXPECT_EQ(pill->width, 262);
    EXPECT_EQ(alerts->width, 362);

    // The window manager frames each window, so the pointer finds frames: compare it with what it
    // finds at points only one window covers.
    // Where the main panel and the pill overlap, the main panel is on top.
    const int below = pill->y + pill->height + 12;
    ASSERT_TRUE(panel->contains(kWidth / 2, below));
    const qint64 panelFrame = desktop.windowAt(kWidth / 2, below);
    EXPECT_NE(panelFrame, 0);
    EXPECT_EQ(desktop.windowAt(kWidth / 2, pill->y + pill->height / 2), panelFrame);

    // The cards take the pointer; the margin beside them lets it through to what lies below, as just
    // below the window (beside it, on the left, the main panel may reach).
    const int cardX = alerts->x + 24 + 100, cardY = alerts->y + 8 + 30;
    const qint64 cardFrame = desktop.windowAt(cardX, cardY);
    const qint64 beside = desktop.windowAt(alerts->x + 6, alerts->y + alerts->height + 10);
    EXPECT_NE(cardFrame, beside);
    EXPECT_EQ(desktop.windowAt(alerts->x + 6, cardY), beside);
    EXPECT_EQ(desktop.windowAt(cardX, alerts->y + 3), beside);

    // With another window active, one click on a card's close button closes it and leaves the other
    // window active. Each card goes by itself a few seconds after the pointer leaves it (and all go
    // after a while), unless the pointer rests on it: the pointer rests on the top card before the
    // other window is activated, so that the click meets that card however long the steps take.
    const QPoint closeButton(alerts->x + 24 + 314 - 12 - 13, alerts->y + 8 + 12 + 13);
    EXPECT_EQ(desktop.windowAt(closeButton.x(), closeButton.y()), cardFrame) << "the top card is gone";
    ASSERT_TRUE(desktop.activate(other.window)) << "the other window did not become active";
    const int twoCards = alerts->height;
    desktop.click(closeButton.x(), closeButton.y());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        alerts = desktop.named(pid, QStringLiteral("Kestravine alerts"));
        return !alerts || alerts->height < twoCards;
    }, 30000)) << "the card stayed";
    EXPECT_TRUE(desktop.waitForActiveWindow(other.window)) << "the click took the activation from the other window";

    QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
    QProcess grab;
    grab.setProcessEnvironment(desktop.env());
    grab.start(QStringLiteral(KV_BUILD_DIR "/helpers/x_client"),
               {QStringLiteral("grab"), QStringLiteral(KV_SCREENS_DIR "/e2e-overlays.png")});
    EXPECT_TRUE(grab.waitForFinished(60000));
}

// The settings panel under a window manager, driven by real input: see helpers/settings_panel_child.
TEST(DesktopEndToEnd, SettingsPanelEscapeGoesToAMenuOrTheSheetFirstAndScrollingRepaints) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    XDesktop desktop(QSize(kWidth, kHeight));
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    // Folders in the home folder, each a row of the Captures section's coverage: enough to scroll.
    for (int i = 0; i < 30; ++i) QDir(home.path()).mkpath(QStringLiteral("Folder %1").arg(i, 2, 10, QChar(u'0')));
    QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));

    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/settings_panel_child"), {QStringLiteral(KV_SCREENS_DIR)},
        [&](const QStringList& words) {
            if (words[0] == QStringLiteral("click")) desktop.click(words.value(1).toInt(), words.value(2).toInt());
            else if (words[0] == QStringLiteral("wheel3"))
                desktop.xdotool({QStringLiteral("mousemove"), words.value(1), words.value(2), QStringLiteral("click"),
                                 QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("--delay"),
                                 QStringLiteral("250"), QStringLiteral("5")});
        });
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    EXPECT_EQ(r[QStringLiteral("menu.closed")], QStringLiteral("1"));
    EXPECT_EQ(r[QStringLiteral("menu.panel")], QStringLiteral("1")) << "Escape meant for the menu closed the panel";
    EXPECT_EQ(r[QStringLiteral("sheet.cleared")], QStringLiteral("1"));
    EXPECT_EQ(r[QStringLiteral("sheet.panel")], QStringLiteral("1")) << "Escape meant for the sheet closed the panel";
    EXPECT_EQ(r[QStringLiteral("scroll.scrolling")], QStringLiteral("1"));
    EXPECT_GT(r[QStringLiteral("scroll.value")].toInt(), 0);
    // A handful of antialiased pixels may differ; copied glass edges differ by tens of thousands.
    EXPECT_LT(r[QStringLiteral("scroll.differing")].toInt(), 50) << "stale pixels after scrolling";
    EXPECT_EQ(r[QStringLiteral("escape.closed")], QStringLiteral("1"));
}

} // namespace
