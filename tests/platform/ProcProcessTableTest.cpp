#include "core/QuitRequest.h"
#include "platform/linux/ProcProcessTable.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

TEST(ProcProcessTable, ParsesStatWithAwkwardCommandNames) {
    const auto s = ProcProcessTable::parseStat(
        "4242 (we ird) (1) S 17 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 987654 1 2 3\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->parent, 17);
    EXPECT_EQ(s->startTime, 987654u);
    EXPECT_FALSE(ProcProcessTable::parseStat("4242 (x) S 17"));
    EXPECT_FALSE(ProcProcessTable::parseStat(""));
}

namespace {

// A /proc of our own making: one folder per process with the files the table reads.
void fakeProcess(const QString& root, int pid, int parent, unsigned uid, const QByteArray& cgroup,
                 const QByteArray& environ = {}, unsigned long long startTime = 0) {
    const QString dir = root + QLatin1Char('/') + QString::number(pid);
    QDir().mkpath(dir);
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("status", "Name:\tx\nUid:\t" + QByteArray::number(uid) + "\t" + QByteArray::number(uid) + "\t0\t0\n");
    write("stat", QByteArray::number(pid) + " (x) S " + QByteArray::number(parent) +
                      " 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(startTime ? startTime : pid * 10ULL) + " 0 0\n");
    write("cgroup", cgroup);
    write("environ", environ);
}

} // namespace

TEST(ProcProcessTable, ListsTheUsersLaunchedApplicationsWithoutTheirChildren) {
    TempDir proc;
    const unsigned me = getuid();
    const QByteArray maps = "0::/user.slice/app.slice/app-gnome-org.gnome.Maps-1.scope\n";
    fakeProcess(proc.path(), 100, 1, me, maps);                  // the application
    fakeProcess(proc.path(), 101, 100, me, maps);                // its helper: not listed
    fakeProcess(proc.path(), 102, 1, me + 1, maps);              // another user's: not listed
    fakeProcess(proc.path(), 103, 1, me, "0::/session-2.scope\n",
                QByteArrayLiteral("HOME=/x\0GIO_LAUNCHED_DESKTOP_FILE=/opt/ed/org.ed.Ed.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=103\0"));
    fakeProcess(proc.path(), 104, 103, me, "0::/session-2.scope\n",  // inherited the launcher's variables only
                QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/opt/ed/org.ed.Ed.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=103\0"));
    fakeProcess(proc.path(), 105, 1, me, "0::/session-2.scope\n"); // no application at all
    QDir().mkpath(proc.file("self"));

    const auto apps = ProcProcessTable(proc.path()).applications();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0], (RunningProcess{100, "org.gnome.Maps", std::nullopt, 1000}));
    EXPECT_EQ(apps[1], (RunningProcess{103, "org.ed.Ed", QStringLiteral("/opt/ed/org.ed.Ed.desktop"), 1030}));
}

// An application found by its cgroup unit is one instance per unit: the unit's earliest-started
// process. What detached from it (a tmux or screen server, a setsid job) stays in the unit with a new
// parent, and is never taken for an instance to be asked to quit.
TEST(ProcProcessTable, OneInstancePerApplicationUnitItsEarliestProcess) {
    TempDir proc;
    const unsigned me = getuid();
    const QByteArray term = "0::/user.slice/app.slice/app-gnome-org.gnome.Terminal-77.scope\n";
    const QByteArray term2 = "0::/user.slice/app.slice/app-gnome-org.gnome.Terminal-78.scope\n";
    const QByteArray editor = "0::/user.slice/app.slice/app-org.ed.Ed@a1b2.service/sub\n";
    // Pids wrapped around: the instance started first but has the highest pid.
    fakeProcess(proc.path(), 900, 1, me, term, {}, 5000);  // the terminal
    fakeProcess(proc.path(), 120, 900, me, term, {}, 6000); // its shell
    fakeProcess(proc.path(), 130, 1, me, term, {}, 7000);   // tmux server, detached from the shell
    fakeProcess(proc.path(), 140, 1, me, term, {}, 7100);   // a setsid job
    fakeProcess(proc.path(), 300, 1, me, term2, {}, 9000);  // a second terminal: an instance of its own
    fakeProcess(proc.path(), 310, 1, me, term2, {}, 9000);  // started in the same tick: the lower pid leads
    fakeProcess(proc.path(), 400, 1, me, editor, {}, 100);  // a unit whose processes sit in a sub-cgroup
    fakeProcess(proc.path(), 401, 1, me, editor, {}, 200);

    const auto apps = ProcProcessTable(proc.path()).applications();
    std::vector<std::pair<pid_t, QString>> listed;
    for (const RunningProcess& p : apps) listed.emplace_back(p.pid, p.appId);
    EXPECT_EQ(listed, (std::vector<std::pair<pid_t, QString>>{
                          {300, "org.gnome.Terminal"}, {400, "org.ed.Ed"}, {900, "org.gnome.Terminal"}}));
}

TEST(ProcProcessTable, QuitRequestSendsSigtermToARealLaunchedProcess) {
    TempDir dir;
    const QString appId = QStringLiteral("org.example.Helper") + QUuid::createUuid().toString(QUuid::Id128);
    QProcess child;
    child.start(QStringLiteral(KV_BUILD_DIR "/helpers/launched_app"), {dir.file(appId + QStringLiteral(".desktop"))});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(10000));
    ASSERT_EQ(child.readLine().trimmed(), "ready");

    ProcProcessTable table;
    const auto apps = table.applications();
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const RunningProcess& p) { return p.appId == appId; });
    ASSERT_NE(it, apps.end());
    EXPECT_EQ(it->pid, child.processId());

    // A process listed earlier that has since been replaced is not signalled.
    RunningProcess stale = *it;
    stale.startTime += 1;
    EXPECT_FALSE(table.terminate(stale));
    EXPECT_EQ(child.state(), QProcess::Running);

    EXPECT_EQ(requestQuitApp(appId, table), std::nullopt);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
    EXPECT_EQ(requestQuitApp(appId, table), kQuitUnavailable);
}
