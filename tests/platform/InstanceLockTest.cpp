// The instance lock's stage: what a holder writes is read while it holds the lock, and a stage left
// in the file by a holder that has gone counts for nothing.
#include "platform/linux/InstanceLock.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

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
        EXPECT_EQ(InstanceLock::holderOf(file), (InstanceLock::Holder{InstanceLock::Stage::running, qint64(::getpid())}));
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
