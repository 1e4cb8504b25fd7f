// The swap script run for real by bash: it waits for the old process, swaps the folders, starts the new
// executable, and puts the old application back when anything goes wrong.
#include "ReleaseFiles.h"
#include "support/TempDir.h"
#include "updater/BundleInfo.h"
#include "updater/UpdateLeftovers.h"
#include "updater/UpdateManager.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace kv;
using namespace kv::test;
using UM = UpdateManager;

namespace {

const QString kId = QStringLiteral("example.kestravine.Kestravine");

struct SwapScript : ::testing::Test {
    TempDir root;
    TempDir logs;
    QString log;
    void SetUp() override { log = logs.file(QStringLiteral("started")); }

    // Starts the script as the updater does, for the process `pid`, with its limits (tenths of a
    // second) when given.
    static void start(QProcess& bash, const QString& staged, const QString& target, qint64 pid,
                      const QStringList& limits = {}) {
        bash.setStandardInputFile(QProcess::nullDevice());
        bash.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral("-c"), UM::swapScript(), QStringLiteral("kestravine-updater"),
                                                            QString::number(pid), staged, target} + limits);
        ASSERT_TRUE(bash.waitForStarted());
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
}

TEST_F(SwapScript, IsStartedDetachedWithItsValuesAsArguments) {
    const QString folder = root.file("a b $(x)");
    const QString target = folder + "/Kestravine.app";
    const QString staged = folder + "/.Kestravine-Update-2.app";
    ASSERT_TRUE(writeApp(target, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    ASSERT_TRUE(writeApp(staged, kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
    EXPECT_EQ(UM::launchSwapAndRelaunch(staged, target, goneProcess()), std::nullopt);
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

    bash.kill(); // interrupted: nothing will put the backup back or remove it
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
