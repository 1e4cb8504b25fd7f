// The tray icon in a real tray (trayer) on an X desktop of the test's own (support/XDesktop.h): the
// idle mark is inked anew when the tray is restarted in another colour, and a session bus that
// stops answering does not hold up a status change.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace kv::test;

namespace {

constexpr quint32 kDarkTint = 0x202020, kLightTint = 0xECECEC;

struct Ink {
    int light = 0, dark = 0; // pixels well lighter / darker than any tray of this test
    int mark = 0;            // pixels of the mark: far from the tray's colour
};

Ink inkOn(const QImage& icon, quint32 tint) {
    Ink ink;
    const int tray = qGray(QRgb(tint));
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const int g = qGray(icon.pixel(x, y));
            ink.light += g > 246;
            ink.dark += g < 20;
            ink.mark += std::abs(g - tray) > 128;
        }
    return ink;
}

// The ink of the application's window embedded in the tray, where the tray shows one.
std::optional<Ink> slotInk(XDesktop& desktop, qint64 pid, quint32 tint) {
    for (const XWindow& g : desktop.windowsOf(pid))
        if (g.width <= 64 && g.height <= 64 && desktop.inTray(g.window)) {
            const Ink seen = inkOn(desktop.grab(g.window), tint);
            desktop.note(QStringLiteral("the slot shows %1 pixels of the mark, %2 light, %3 dark")
                             .arg(seen.mark).arg(seen.light).arg(seen.dark));
            return seen;
        }
    return std::nullopt;
}

// The mark in the ink read from the tray: the contrasting colour, and no outline (which is drawn
// only while nothing is known of the tray) in the other.
bool inkedFor(const Ink& seen, quint32 tint) {
    return seen.mark > 40 && (tint == kDarkTint ? seen.dark : seen.light) <= 2;
}

// Waits until the tray in `tint` shows the icon inked for it. trayer now and then docks an icon
// without ever showing it: where no slot shows, the tray is started anew, and docks the icon again.
bool showsInkedFor(XDesktop& desktop, qint64 pid, quint32 tint, Ink& seen) {
    bool slotShown = false;
    const auto inked = [&] {
        const std::optional<Ink> now = slotInk(desktop, pid, tint);
        if (now) seen = *now;
        slotShown = slotShown || now;
        return now && inkedFor(*now, tint);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            desktop.stopTray();
            if (!desktop.startTray(tint)) return false;
        }
        if (QTest::qWaitFor(inked, 30000)) return true;
        if (slotShown) return QTest::qWaitFor(inked, 60000);
    }
    return false;
}

TEST(TrayStatusEndToEnd, ATrayRestartedInAnotherTintInksTheIdleMarkAnew) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    TempDir home;
    QProcess app;
    XDesktop desktop;
    ASSERT_TRUE(desktop.startServer() && desktop.startSessionBus() && desktop.startWindowManager() &&
                desktop.startTray(kDarkTint))
        << "the desktop did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/shell/idle.scenario"));
    desktop.launch(app, QStringLiteral(KV_DEMO_APP), {});
    const qint64 pid = app.processId();

    Ink seen;
    EXPECT_TRUE(showsInkedFor(desktop, pid, kDarkTint, seen))
        << "on the dark tray: " << seen.mark << " mark pixels, " << seen.dark << " dark ones";

    desktop.stopTray();
    ASSERT_TRUE(desktop.startTray(kLightTint)) << "the tray did not come back";
    EXPECT_TRUE(showsInkedFor(desktop, pid, kLightTint, seen))
        << "on the light tray: " << seen.mark << " mark pixels, " << seen.light << " light ones";
}

TEST(TrayStatusEndToEnd, AStoppedSessionBusDoesNotHoldUpAStatusChange) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    XDesktop desktop;
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    desktop.env().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    bool stopped = false;
    const std::map<QString, QString> r =
        desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/tray_status_child"), {}, [&](const QStringList& words) {
            if (words[0] == QStringLiteral("stop-bus") || words[0] == QStringLiteral("resume-bus")) {
                stopped = words[0] == QStringLiteral("stop-bus");
                ::kill(pid_t(desktop.sessionBusPid()), stopped ? SIGSTOP : SIGCONT);
            }
        });
    if (stopped) ::kill(pid_t(desktop.sessionBusPid()), SIGCONT);
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r.at(QStringLiteral("error")).toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("refresh.ms"))) << "the helper never changed the status";
    // A call on the stopped bus would wait some 25 s for its answer; the changes themselves take
    // milliseconds. Seconds are left for a loaded machine.
    EXPECT_LT(r.at(QStringLiteral("refresh.ms")).toInt(), 5000);
    EXPECT_TRUE(r.count(QStringLiteral("done")));
}

} // namespace
