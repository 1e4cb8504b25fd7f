// The swap script run for real by bash: it waits for the old process, swaps the folders, starts the new
// executable, and puts the old application back when anything goes wrong.
#include "ReleaseFiles.h"
#include "support/TempDir.h"
#include "updater/BundleInfo.h"
#include "updater/UpdateManager.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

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

    // Runs the script as the updater does, but waits for it; its exit status.
    int run(const QString& staged, const QString& target) {
        QProcess bash;
        bash.setStandardInputFile(QProcess::nullDevice());
        bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), UM::swapScript(), QStringLiteral("kestravine-updater"),
                                                 QString::number(goneProcess()), staged, target});
        EXPECT_TRUE(bash.waitForFinished(30000));
        return bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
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
