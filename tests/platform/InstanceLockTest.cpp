// The instance lock's stage: what a holder writes is read while it holds the lock, and a stage left
// in the file by a holder that has gone counts for nothing; the holder is the process holding the lock,
// seen from here, in whatever pid namespace it runs.
#include "platform/linux/InstanceLock.h"
#include "platform/linux/LockHolder.h"
#include "support/LockHolderProcess.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

TEST(InstanceLock, TheStageIsReadWhileHeldAndForgottenOnceTheHolderHasGone) {
    TempDir dir;
    const QString file = dir.file(QStringLiteral("instance.lock"));
    EXPECT_EQ(InstanceLock::stageOf(file), std::nullopt) << "no file yet";
    {
        InstanceLock holder;
        ASSERT_EQ(holder.acquireFile(file), InstanceLock::Result::acquired);
        EXPECT_EQ(InstanceLock::stageOf(file), InstanceLock::Stage::starting);
        InstanceLock second;
        EXPECT_EQ(second.acquireFile(file), InstanceLock::Result::held);
        ASSERT_TRUE(holder.setStage(InstanceLock::Stage::quitting));
        EXPECT_EQ(InstanceLock::stageOf(file), InstanceLock::Stage::quitting);
        ASSERT_TRUE(holder.setStage(InstanceLock::Stage::running));
        EXPECT_EQ(InstanceLock::stageOf(file), InstanceLock::Stage::running) << "a shorter word leaves nothing behind";
        // The holder names itself, for a launch that waits on it.
        EXPECT_EQ(InstanceLock::holderOf(file), (InstanceLock::Holder{qint64(::getpid()), InstanceLock::Stage::running}));
    }
    EXPECT_EQ(InstanceLock::stageOf(file), std::nullopt) << "the holder has gone";
    InstanceLock next;
    EXPECT_EQ(next.acquireFile(file), InstanceLock::Result::acquired);
    EXPECT_EQ(InstanceLock::stageOf(file), InstanceLock::Stage::starting) << "the old stage was overwritten";
    EXPECT_FALSE(InstanceLock().setStage(InstanceLock::Stage::running)) << "nothing held";
}

TEST(InstanceLock, ALinkIsNeverLockedOrRead) {
    TempDir dir;
    const QString real = dir.file(QStringLiteral("real.lock"));
    InstanceLock holder;
    ASSERT_EQ(holder.acquireFile(real), InstanceLock::Result::acquired);
    const QString link = dir.file(QStringLiteral("instance.lock"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(InstanceLock().acquireFile(link), InstanceLock::Result::failed);
    EXPECT_EQ(InstanceLock::stageOf(link), std::nullopt);
}

// The holder is the process the kernel says holds the lock, whatever the file names; the stage counts
// only when the file names that process as it numbers itself (in its own pid namespace, maybe).
namespace {

struct HolderCase {
    const char* name;
    QString stage;
    QString namedPid; // empty: the holder's own
    LockHolderProcess::Namespace space;
    std::optional<InstanceLock::Stage> expected;
};

void checkHolder(const HolderCase& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const QString file = dir.file(QStringLiteral("instance.lock"));
    LockHolderProcess holder;
    if (!holder.start(file, c.stage, c.namedPid, c.space)) {
        if (c.space == LockHolderProcess::Namespace::own)
            GTEST_SKIP() << "unshare refused a pid namespace: " << holder.why.toStdString();
        FAIL() << holder.why.toStdString();
    }
    EXPECT_EQ(InstanceLock::holderOf(file), (InstanceLock::Holder{holder.pid(), c.expected}));
    EXPECT_EQ(InstanceLock().acquireFile(file), InstanceLock::Result::held);
    holder.end();
    EXPECT_EQ(InstanceLock::holderOf(file), std::nullopt) << "the holder has gone";
}

} // namespace

TEST(InstanceLock, TheHolderIsTheProcessHoldingTheLockAndItsStageCountsOnlyInItsOwnName) {
    const QString self = QString::number(::getpid());
    for (const HolderCase& c :
         {HolderCase{"its own pid", QStringLiteral("starting"), {}, LockHolderProcess::Namespace::shared,
                     InstanceLock::Stage::starting},
          HolderCase{"another live process", QStringLiteral("starting"), self, LockHolderProcess::Namespace::shared,
                     std::nullopt},
          HolderCase{"pid 1 of this namespace", QStringLiteral("starting"), QStringLiteral("1"),
                     LockHolderProcess::Namespace::shared, std::nullopt},
          HolderCase{"no stage", QStringLiteral("sleeping"), {}, LockHolderProcess::Namespace::shared, std::nullopt}})
        checkHolder(c);
}

// Apart from the cases above, so that where unshare is refused only this one is skipped.
TEST(InstanceLock, AHolderInItsOwnPidNamespaceIsNamedAndItsStageCounts) {
    checkHolder({"its own pid namespace", QStringLiteral("quitting"), {}, LockHolderProcess::Namespace::own,
                 InstanceLock::Stage::quitting});
}

TEST(InstanceLock, TheKernelsLockTableNamesTheWriterOfThatFileOnly) {
    const dev_t device = makedev(0xfe, 0x01);
    const QByteArray table = "1: POSIX  ADVISORY  WRITE 300 fe:01:77 0 EOF\n"
                             "2: FLOCK  ADVISORY  WRITE 400 fe:02:77 0 EOF\n"
                             "3: FLOCK  ADVISORY  READ 500 fe:01:77 0 EOF\n"
                             "4: FLOCK  ADVISORY  WRITE 600 fe:01:770 0 EOF\n"
                             "4: -> FLOCK  ADVISORY  WRITE 650 fe:01:77 0 EOF\n"
                             "5: FLOCK  ADVISORY  WRITE 0 fe:01:77 0 EOF\n"
                             "6: OFDLCK ADVISORY  WRITE -1 fe:01:77 0 EOF\n";
    EXPECT_EQ(flockHolderIn(table, device, 77), 0) << "a lock of another kind, device or file, a waiter, or an unseen process";
    EXPECT_EQ(flockHolderIn(table + "7: FLOCK  ADVISORY  WRITE 700 fe:01:77 0 EOF\n", device, 77), 700);
    EXPECT_EQ(flockHolderIn("1: FLOCK  ADVISORY  WRITE 800 103:0a:12 0 EOF\n", makedev(0x103, 0x0a), 12), 800);
}
