// The panels' switches as a screen reader hears them, over AT-SPI: the application runs on a real X
// desktop with the accessibility bus of its session (at-spi-bus-launcher and the registry, started
// here as plain processes) and a reader of ours (accessible_switches.py, on pyatspi) lists what it
// finds. Each switch must be a check box under its own title, checked exactly while it is on.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include <csignal>
#include <sys/types.h>

using namespace kv::test;

namespace {

const QString kReader = QStringLiteral(KV_SOURCE_DIR "/tests/e2e/accessible_switches.py");
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kRegistry = QStringLiteral("/usr/libexec/at-spi2-registryd");

bool readerAvailable() {
    if (!QFileInfo::exists(kBusLauncher) || !QFileInfo::exists(kRegistry)) return false;
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Ends the accessibility bus launcher and the bus it started, which would outlive it: the processes
// whose parent it is, found in /proc when it is ended.
class BusLauncherEnd {
public:
    explicit BusLauncherEnd(QProcess& launcher) : launcher_(launcher) {}
    ~BusLauncherEnd() {
        if (launcher_.state() == QProcess::NotRunning) return;
        const qint64 parent = launcher_.processId();
        QList<pid_t> children;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            if (!number) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1].toLongLong() == parent) children << pid;
        }
        launcher_.terminate();
        if (!launcher_.waitForFinished(10000)) launcher_.kill();
        for (pid_t child : children) ::kill(child, SIGTERM);
    }

private:
    QProcess& launcher_;
};

// What the reader heard, by name: each control's roles with their checked states ("check box:1").
std::multimap<QString, QString> heard(const QString& lines) {
    std::multimap<QString, QString> r;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 3) r.emplace(f[1], f[0] + u':' + f[2]);
    }
    return r;
}

TEST(SwitchAccessibilityEndToEnd, EverySwitchIsACheckBoxWithItsTitleAndItsStateOffAndOn) {
    if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    if (!readerAvailable()) GTEST_SKIP() << "AT-SPI or pyatspi is not installed here (scripts/setup installs them)";
    TempDir home;
    XDesktop desktop;
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));

    // The session's accessibility bus, then its registry once the bus is known on the session bus.
    QProcess launcher, registry;
    const BusLauncherEnd launcherEnd(launcher);
    ASSERT_TRUE(desktop.launch(launcher, kBusLauncher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")}));
    QDBusConnection session = QDBusConnection::connectToBus(
        desktop.env().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("switch-accessibility"));
    const auto closeSession = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("switch-accessibility")); });
    ASSERT_TRUE(session.isConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); },
                                60000))
        << "the accessibility bus never came up";
    ASSERT_TRUE(desktop.launch(registry, kRegistry));
    desktop.env().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

    std::map<QString, QString> readings;
    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/switches_child"), {}, [&](const QStringList& words) {
            if (words.value(0) != QStringLiteral("read")) return;
            // A reading lists the controls as the application has them once the reader can see them:
            // the first, while the bridge registers the application, may come back empty.
            QString out;
            (void)QTest::qWaitFor([&] {
                QProcess reader;
                reader.setProcessEnvironment(desktop.env());
                reader.start(kPython, {kReader, QStringLiteral("switches_child")});
                if (!reader.waitForFinished(60000)) return false;
                out = QString::fromUtf8(reader.readAllStandardOutput());
                desktop.note(QStringLiteral("reader at %1:\n%2%3").arg(words.value(1), out,
                                                                        QString::fromUtf8(reader.readAllStandardError())));
                return !out.trimmed().isEmpty();
            }, 60000);
            readings[words.value(1)] = out;
        });
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    QSet<QString> titles;
    int offSeen = 0, onSeen = 0;
    for (const auto& [key, value] : r) {
        if (!key.startsWith(QStringLiteral("expect."))) continue;
        const QString step = key.mid(7);
        const std::multimap<QString, QString> got = heard(readings[step]);
        for (const QString& item : value.split(u'|', Qt::SkipEmptyParts)) {
            const QString title = item.section(u':', 0, -2);
            const QString state = item.section(u':', -1);
            titles << title;
            (state == QStringLiteral("1") ? onSeen : offSeen)++;
            QStringList found;
            for (auto [it, end] = got.equal_range(title); it != end; ++it) found << it->second;
            EXPECT_TRUE(found.contains(QStringLiteral("check box:") + state))
                << step.toStdString() << ": \"" << title.toStdString() << "\" should be a check box, "
                << (state == QStringLiteral("1") ? "checked" : "not checked") << "; heard: " << found.join(u',').toStdString();
        }
    }
    // Every switch of the panels, each read off and on.
    EXPECT_GE(titles.size(), 18) << QStringList(titles.begin(), titles.end()).join(u',').toStdString();
    EXPECT_GT(offSeen, 0);
    EXPECT_GT(onSeen, 0);
    if (HasFailure()) desktop.printLog();
}

} // namespace
