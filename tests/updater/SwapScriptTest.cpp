// The swap script run for real by bash: it waits for the old process, swaps the folders, starts the new
// executable, and puts the old application back when anything goes wrong.
#include "ReleaseFiles.h"
#include "support/NoPermissionOverride.h"
#include "support/TempDir.h"
#include "updater/BundleInfo.h"
#include "updater/UpdateLeftovers.h"
#include "updater/UpdateManager.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using UM = UpdateManager;

namespace {

const QString kId = QStringLiteral("example.kestravine.Kestravine");

struct SwapScript : ::testing::Test {
    TempDir root;
    TempDir logs;
    QString log;
    std::vector<pid_t> groups; // of the scripts started, each with what it started
    void SetUp() override { log = logs.file(QStringLiteral("started")); }
    // Whatever a script started (the applications, its limits' sleeps) ends with the test, however the
    // test went.
    void TearDown() override {
        for (const pid_t group : groups) ::kill(-group, SIGKILL);
    }

    // Starts the script as the updater does, for the process `pid` and the version 1.5, with its limits
    // (tenths of a second) when given, in a process group of its own. Run as root, it runs without
    // root's pass over permission bits, so that read-only folders count as they do for a user.
    void start(QProcess& bash, const QString& staged, const QString& target, qint64 pid, const QStringList& limits = {}) {
        bash.setStandardInputFile(QProcess::nullDevice());
        bash.setChildProcessModifier([] { ::setpgid(0, 0); });
        const QStringList command = withoutPermissionOverride(
            QStringLiteral("/bin/bash"), QStringList{QStringLiteral("-c"), UM::swapScript(), QStringLiteral("kestravine-updater"),
                                                     QString::number(pid), staged, target, QStringLiteral("1.5")} + limits);
        bash.start(command.front(), command.mid(1));
        ASSERT_TRUE(bash.waitForStarted());
        groups.push_back(pid_t(bash.processId()));
    }
    // Runs the script for a process that is gone and waits for it; its exit status.
    int run(const QString& staged, const QString& target, const QStringList& limits = {}) {
        QProcess bash;
        start(bash, staged, target, goneProcess(), limits);
        EXPECT_TRUE(bash.waitForFinished(60000));
        return bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
    }
    // Whether the process whose pid the fake application `marker` wrote has ended (or only waits to be reaped).
    bool ended(const QString& marker) {
        const QByteArray pid = readAll(log + "." + marker + ".pid").trimmed();
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        return !pid.isEmpty() && (stat.isEmpty() || stat.contains(") Z "));
    }
    // The log once the started application has had time to write it (it runs detached).
    QByteArray logged(const QByteArray& expected) {
        (void)QTest::qWaitFor([&] { return readAll(log) == expected; }, 10000);
        return readAll(log);
    }
};

} // namespace

TEST_F(SwapScript, SwapsStartsTheNewAppAndDropsTheBackupWhateverThePathsHoldIn) {
    for (const QString& name : {QStringLiteral("plain"), QStringLiteral("with space"), QStringLiteral("quote'\"`"),
                                QStringLiteral("$(touch pwned)"), QStringLiteral("new\nline"), QStringLiteral("-leading"),
                                QStringLiteral("* glob ?")}) {
        QFile::remove(log);
        const QString folder = root.file(name);
        const QString target = folder + QStringLiteral("/Kestravine.app");
        const QString staged = folder + QStringLiteral("/.Kestravine-Update-1.app");
        ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
        ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
        EXPECT_EQ(run(staged, target), 0) << name.toStdString();
        EXPECT_EQ(logged("new\n"), QByteArray("new\n")) << name.toStdString();
        EXPECT_EQ(entries(folder), QStringList{"Kestravine.app"}) << name.toStdString();
        EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.5"));
    }
    EXPECT_FALSE(QFile::exists(root.file("pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/pwned")));
}

TEST_F(SwapScript, PutsTheOldAppBackWhenTheStagedCopyIsMissing) {
    const QString target = root.file("Kestravine.app");
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    EXPECT_EQ(run(root.file(".Kestravine-Update-gone.app"), target), 1);
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.4"));
    // Nothing was started.
    QTest::qWait(300);
    EXPECT_EQ(readAll(log), QByteArray());
}

TEST_F(SwapScript, RestoresAndRestartsTheOldAppWhenTheNewOneFailsToStart) {
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1));
    EXPECT_EQ(run(staged, target), 1);
    EXPECT_EQ(logged("new\nold\n"), QByteArray("new\nold\n"));
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.4"));
    // The application put back is told which version could not start; the new one was told nothing.
    EXPECT_EQ(readAll(log + ".old.rolled-back"), QByteArray("1.5\n"));
    EXPECT_FALSE(QFile::exists(log + ".new.rolled-back"));
}

TEST_F(SwapScript, IsStartedDetachedWithItsValuesAsArguments) {
    const QString folder = root.file("a b $(x)");
    const QString target = folder + "/Kestravine.app";
    const QString staged = folder + "/.Kestravine-Update-2.app";
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
    EXPECT_EQ(UM::launchSwapAndRelaunch(staged, target, goneProcess(), QStringLiteral("1.5")), std::nullopt);
    EXPECT_EQ(logged("new\n"), QByteArray("new\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries(folder) == QStringList{"Kestravine.app"}; }, 10000));
    // The text itself holds no path: every value arrives as $1, $2, $3.
    EXPECT_FALSE(UM::swapScript().contains(folder));
    EXPECT_TRUE(UM::swapScript().startsWith(QStringLiteral("PID=\"$1\"\nSTAGED=\"$2\"\nTARGET=\"$3\"\n")));
    EXPECT_TRUE(UM::swapScript().endsWith(QStringLiteral("\nfi")));
}

TEST_F(SwapScript, PutsTheOldAppBackWhenTheNewOneNeverShowsThatItRuns) {
    // The new application hangs before its start-up is done: it never writes the mark.
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1, 300));
    EXPECT_EQ(run(staged, target, {QStringLiteral("600"), QStringLiteral("10")}), 1);
    EXPECT_TRUE(ended(QStringLiteral("new"))) << "the hung application is ended";
    EXPECT_EQ(logged("new\nold\n"), QByteArray("new\nold\n"));
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.4"));
}

TEST_F(SwapScript, WaitsWhileTheOldProcessLivesThenGoesOnAtItsLimit) {
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    const auto prepare = [&] {
        QFile::remove(log);
        QDir(target).removeRecursively();
        ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
        ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
    };
    // An old application that takes its time to quit: nothing moves until it has.
    prepare();
    QProcess old;
    old.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(old.waitForStarted());
    QProcess bash;
    start(bash, staged, target, old.processId());
    EXPECT_FALSE(bash.waitForFinished(1500));
    EXPECT_EQ(entries(root.path()), QStringList({".Kestravine-Update-1.app", "Kestravine.app"}));
    EXPECT_EQ(readAll(log), QByteArray());
    old.kill();
    ASSERT_TRUE(old.waitForFinished());
    ASSERT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0);
    EXPECT_EQ(logged("new\n"), QByteArray("new\n"));
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.5"));

    // One that never quits: the swap goes on at the limit.
    prepare();
    old.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(old.waitForStarted());
    start(bash, staged, target, old.processId(), {QStringLiteral("5")});
    ASSERT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0);
    EXPECT_EQ(logged("new\n"), QByteArray("new\n"));
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
    old.kill();
    old.waitForFinished();
}

TEST_F(SwapScript, AKilledSwapLeavesABackupThatTheNextStartOfTheWholeAppSweeps) {
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1, 300));
    QProcess bash;
    start(bash, staged, target, goneProcess());
    const QString backup = QStringLiteral("Kestravine.app.update-backup.%1").arg(bash.processId());
    // The script waits for the new application to show that it runs; the backup stands meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log + ".new.pid"); }, 30000));
    EXPECT_EQ(entries(root.path()), QStringList({"Kestravine.app", backup}));
    // A start meanwhile (the new application's own) spares the live script's backup.
    EXPECT_EQ(UpdateLeftovers::sweepSwapLeftovers(target), 0);
    EXPECT_EQ(entries(root.path()), QStringList({"Kestravine.app", backup}));

    // Interrupted: nothing will put the backup back or remove it. The script's own sleep goes with it
    // (its process group).
    ::kill(-pid_t(bash.processId()), SIGKILL);
    ASSERT_TRUE(bash.waitForFinished());
    ::kill(pid_t(readAll(log + ".new.pid").trimmed().toInt()), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(QStringLiteral("new")); }, 30000));
    // An application folder lacking a program it runs keeps the backup: it may be the only whole copy.
    ASSERT_TRUE(QFile::rename(target + "/kestravine-log", root.file("tool")));
    EXPECT_EQ(UpdateLeftovers::sweepSwapLeftovers(target), 0);
    ASSERT_TRUE(QFile::rename(root.file("tool"), target + "/kestravine-log"));
    EXPECT_EQ(UpdateLeftovers::sweepSwapLeftovers(target), 1);
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
}

// Each pass of the script's waits takes a whole second here, as on a machine too busy to run it on
// time: its limits (a second each here) still end after about a second, where counting passes would
// take ten times as long.
TEST_F(SwapScript, ItsLimitsCountTimeOnTheClockNotPasses) {
    TempDir bin;
    {
        QFile slow(bin.file(QStringLiteral("sleep")));
        ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
        slow.write("#!/bin/sh\ncase \"$1\" in 0.1) exec /bin/sleep 1 ;; *) exec /bin/sleep \"$@\" ;; esac\n");
        slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    // A new application that never shows that it runs, after an old process that never quits.
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1, 300));
    QProcess old;
    old.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(old.waitForStarted());

    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    bash.setProcessEnvironment(env);
    QElapsedTimer took;
    took.start();
    start(bash, staged, target, old.processId(), {QStringLiteral("10"), QStringLiteral("10")});
    ASSERT_TRUE(bash.waitForFinished(120000));
    // Two limits of 1 s, a pass of 1 s at most beyond each, and the end of the hung application.
    EXPECT_LT(took.elapsed(), 10000) << "the limits counted passes of the loop";
    EXPECT_EQ(bash.exitCode(), 1);
    EXPECT_TRUE(ended(QStringLiteral("new")));
    EXPECT_EQ(logged("new\nold\n"), QByteArray("new\nold\n"));
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.4"));
    old.kill();
    old.waitForFinished();
}

// A limit is counted by a clock that stands still while the machine is suspended (a sleep counts the
// monotonic clock). Here the test holds that clock: a sleep of a limit (a sleep of tenths, never the
// tenth of a pass) ends only once the test moves the clock past it. Time that passes off that clock,
// as while the lid is closed during the new application's start, does not end the wait for its mark;
// moving the clock past the limit does.
TEST_F(SwapScript, TheStartLimitCountsTimeOnItsClockNotTimeSpentSuspended) {
    TempDir bin;
    const QString pastLimit = bin.file(QStringLiteral("past-limit"));
    {
        QFile clock(bin.file(QStringLiteral("sleep")));
        ASSERT_TRUE(clock.open(QIODevice::WriteOnly));
        clock.write("#!/bin/sh\ncase \"$1\" in\n  0.1) exec /bin/sleep 0.1 ;;\n  *.*) while [ ! -e '" + pastLimit.toUtf8()
                    + "' ]; do /bin/sleep 0.02; done ;;\n  *) exec /bin/sleep \"$@\" ;;\nesac\n");
        clock.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    const QString target = root.file("Kestravine.app");
    const QString staged = root.file(".Kestravine-Update-1.app");
    const QStringList limits{QStringLiteral("10"), QStringLiteral("5")};

    // The new application shows that it runs only once told to, long after the limit by the wall clock.
    const QString go = logs.file(QStringLiteral("go"));
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
    {
        QFile late(staged + QStringLiteral("/kestravine"));
        ASSERT_TRUE(late.open(QIODevice::WriteOnly | QIODevice::Truncate));
        late.write("#!/bin/bash\nprintf 'new\\n' >> '" + log.toUtf8() + "'\nwhile [ ! -e '" + go.toUtf8()
                   + "' ]; do /bin/sleep 0.02; done\n: > \"$KV_UPDATE_STARTED_MARK\"\n");
    }
    QProcess bash;
    bash.setProcessEnvironment(env);
    start(bash, staged, target, goneProcess(), limits);
    ASSERT_EQ(logged("new\n"), QByteArray("new\n"));
    // Three times the limit goes by, none of it on the limit's clock.
    EXPECT_FALSE(bash.waitForFinished(1500)) << "the wait ended on time the machine spent suspended";
    EXPECT_EQ(entries(root.path()).size(), 2) << "the application was swapped back";
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0);
    EXPECT_EQ(readAll(log), QByteArray("new\n"));
    EXPECT_EQ(entries(root.path()), QStringList{"Kestravine.app"});
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.5"));

    // One that never shows that it runs is put back once the clock is past the limit.
    QFile::remove(log);
    QDir(target).removeRecursively();
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1, 300));
    start(bash, staged, target, goneProcess(), limits);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log + ".new.pid"); }, 30000));
    EXPECT_FALSE(bash.waitForFinished(200));
    QFile(pastLimit).open(QIODevice::WriteOnly);
    ASSERT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 1);
    EXPECT_TRUE(ended(QStringLiteral("new")));
    EXPECT_EQ(logged("new\nold\n"), QByteArray("new\nold\n"));
    EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), QStringLiteral("1.4"));
}

// Read-only folders inside the application the script removes (the old one once the new runs, the new
// one when it is put back) are opened up and removed; a link in them leads out of the application and
// what it leads to stays as it was. Root removes entries of read-only folders anyway: the script runs
// without that power here (see start), else a script that left them would pass as root.
TEST_F(SwapScript, RemovesReadOnlyFoldersInsideTheApplicationsItDropsButNothingALinkLeadsTo) {
    for (const bool newStarts : {true, false}) {
        SCOPED_TRACE(newStarts ? "the backup of the old application" : "the new application that failed");
        TempDir dir;
        TempDir outside;
        const QString kept = outside.file(QStringLiteral("shared"));
        QDir().mkpath(kept);
        QFile(kept + QStringLiteral("/file")).open(QIODevice::WriteOnly);
        ::chmod(QFile::encodeName(kept).constData(), 0555);
        QFile::remove(log);
        const QString target = dir.file("Kestravine.app");
        const QString staged = dir.file(".Kestravine-Update-1.app");
        ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
        ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new"), newStarts ? 0 : 1));
        // The application that goes: a read-only folder holding another and a link out.
        const QString dropped = newStarts ? target : staged;
        const QString readOnly = dropped + QStringLiteral("/lib/read-only");
        QDir().mkpath(readOnly + QStringLiteral("/inner"));
        QFile(readOnly + QStringLiteral("/inner/file")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(QFile::link(kept, readOnly + QStringLiteral("/out")));
        ::chmod(QFile::encodeName(readOnly + QStringLiteral("/inner")).constData(), 0555);
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);

        EXPECT_EQ(run(staged, target), newStarts ? 0 : 1);
        EXPECT_EQ(logged(newStarts ? "new\n" : "new\nold\n"), QByteArray(newStarts ? "new\n" : "new\nold\n"));
        EXPECT_EQ(entries(dir.path()), QStringList{"Kestravine.app"}) << "a folder of the dropped application stays";
        EXPECT_EQ(BundleInfo::string(target, BundleInfo::kVersionKey), newStarts ? QStringLiteral("1.5") : QStringLiteral("1.4"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0555u) << "the folder a link led to was changed";
        EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/file")));
        ::chmod(QFile::encodeName(kept).constData(), 0755);
    }
}
