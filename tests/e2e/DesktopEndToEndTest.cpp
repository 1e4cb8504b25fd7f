// The application on a real X desktop of the test's own: Xvfb, openbox, a tray (trayer) and
// xdotool for the pointer, a private session bus and temporary home, config, data and runtime
// folders. The demo build replays a scenario through the stand-in log tool. Skips only where Xvfb
// cannot start.
#include "support/PrivateDBus.h"
#include "support/TempDir.h"

#include <QDir>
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
#include <optional>

using namespace kv::test;

namespace {

constexpr int kWidth = 1512, kHeight = 982;

struct Geometry {
    qint64 window = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class Desktop {
public:
    ~Desktop() {
        for (QProcess* p : {&app, &other, &tray, &wm}) stop(*p);
        stop(xvfb);
    }

    // Starts the X server, the window manager and the tray. False when the X server cannot start.
    bool start() {
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000)) return false;
        QByteArray number;
        (void)QTest::qWaitFor([&] {
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() != QProcess::Running;
        }, 10000);
        if (!number.contains('\n')) return false;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!bus.start()) return false;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        launch(wm, QStringLiteral("openbox"), {});
        startTray();
        return true;
    }

    void startTray() {
        launch(tray, QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--SetPartialStrut"),
                QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
    }

    // Whether the tray shows; a tray that died while the window manager came up is started again.
    bool trayShown() {
        if (tray.state() == QProcess::NotRunning) startTray();
        return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                         QStringLiteral("trayer")}).trimmed().isEmpty();
    }

    void launch(QProcess& p, const QString& program, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(5000)) << program.toStdString();
    }

    // Runs xdotool; its standard output.
    QString xdotool(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The visible windows of a process, with their frames on screen.
    std::vector<Geometry> windowsOf(qint64 pid) {
        std::vector<Geometry> out;
        const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid)}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            Geometry g;
            g.window = id.toLongLong();
            const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            for (const QString& line : shell.split(u'\n')) {
                const QString value = line.section(u'=', 1);
                if (line.startsWith(QStringLiteral("X="))) g.x = value.toInt();
                else if (line.startsWith(QStringLiteral("Y="))) g.y = value.toInt();
                else if (line.startsWith(QStringLiteral("WIDTH="))) g.width = value.toInt();
                else if (line.startsWith(QStringLiteral("HEIGHT="))) g.height = value.toInt();
            }
            if (g.width > 1 && g.height > 1) out.push_back(g);
        }
        return out;
    }

    void click(int x, int y) {
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QProcess xvfb, wm, tray, app, other;
    PrivateDBus bus;
    QString display;
    QProcessEnvironment env;
};

TEST(DesktopEndToEnd, TrayClickOpensThePanelOutsideClickClosesItSigtermWritesTheHistory) {
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << "Xvfb could not start here";

    TempDir home;
    for (const char* sub : {"config", "data", "runtime"}) QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.file(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktop.env.insert(QStringLiteral("HOME"), home.path());
    desktop.env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    desktop.env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    desktop.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.file(QStringLiteral("runtime")));
    desktop.env.insert(QStringLiteral("KESTRAVINE_LOG_SCENARIO"), QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    // The tray is up before the application looks for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.trayShown(); }, 30000)) << "the tray did not start";
    desktop.launch(desktop.app, QStringLiteral(KV_DEMO_APP), {});
    const qint64 pid = desktop.app.processId();

    // The tray slot: the application's one small window, inside the tray at the top right. Until the
    // tray has embedded it, the icon's window may sit anywhere; wait until it lies on the screen and
    // stays put.
    std::optional<Geometry> slot;
    std::optional<Geometry> seen;
    const auto findSlot = [&] {
        std::optional<Geometry> now;
        for (const Geometry& g : desktop.windowsOf(pid))
            if (g.width <= 64 && g.height <= 64 && g.x >= 0 && g.y >= 0 && g.x + g.width <= kWidth && g.y < 64)
                now = g;
        const bool settled = now && seen && now->x == seen->x && now->y == seen->y && now->width == seen->width;
        seen = now;
        if (settled) slot = now;
        return settled;
    };
    ASSERT_TRUE(QTest::qWaitFor(findSlot, 20000)) << "no tray icon appeared; last seen at "
                                                  << (seen ? seen->x : -1) << "," << (seen ? seen->y : -1);
    EXPECT_GT(slot->x, kWidth / 2);

    // A click on the slot shows the main panel, centred at the top of the display. A click that
    // lands while the tray is still embedding the icon is lost: try again a few times.
    std::optional<Geometry> panel;
    const auto findPanel = [&] {
        panel.reset();
        for (const Geometry& g : desktop.windowsOf(pid))
            if (g.width > slot->width) panel = g;
        return panel.has_value();
    };
    for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
        if (attempt > 0) (void)QTest::qWaitFor(findSlot, 5000);
        desktop.click(slot->x + slot->width / 2, slot->y + slot->height / 2);
        (void)QTest::qWaitFor(findPanel, 5000);
    }
    ASSERT_TRUE(panel) << "no panel appeared after clicks at " << slot->x << "," << slot->y << " "
                       << slot->width << "x" << slot->height;
    QTest::qWait(400); // the slide lasts 0.22 s; let it end before the picture
    for (const Geometry& g : desktop.windowsOf(pid))
        if (g.window == panel->window) panel = g;
    EXPECT_EQ(panel->x, (kWidth - panel->width) / 2);
    EXPECT_EQ(panel->y, 0);

    QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
    QProcess grab;
    grab.setProcessEnvironment(desktop.env);
    grab.start(QStringLiteral(KV_BUILD_DIR "/helpers/x_client"),
               {QStringLiteral("grab"), QStringLiteral(KV_SCREENS_DIR "/e2e-main-panel.png")});
    EXPECT_TRUE(grab.waitForFinished(10000));
    EXPECT_EQ(grab.exitCode(), 0);

    // A click on another client's window closes the panel.
    desktop.launch(desktop.other, QStringLiteral(KV_BUILD_DIR "/helpers/x_client"), {QStringLiteral("window")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.windowsOf(desktop.other.processId()).empty(); }, 10000));
    desktop.click(240, 550);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const Geometry& g : desktop.windowsOf(pid))
            if (g.window == panel->window) return false;
        return true;
    }, 10000)) << "the panel stayed open";

    // A second launch asks the running one to show its main panel and leaves at once.
    QProcess second;
    desktop.launch(second, QStringLiteral(KV_DEMO_APP), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(findPanel, 10000)) << "the reopen request showed nothing";

    // SIGTERM: an orderly quit with the owner-only mask, the live session interrupted, the history written.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_TRUE(status.readAll().contains("Umask:\t0077"));
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(desktop.app.waitForFinished(15000));
    EXPECT_EQ(desktop.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.app.exitCode(), 0);

    const QString events = home.file(QStringLiteral("data/Kestravine/events.json"));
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

} // namespace
