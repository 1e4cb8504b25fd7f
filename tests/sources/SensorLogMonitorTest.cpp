// The feed's restart logic, driven by launches that fail (no such executable) and virtual time.
#include "sources/SensorLogMonitor.h"
#include "sources/WarningCapture.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;

namespace {

// The tool path points into a fresh temporary folder where nothing is created, so each launch
// fails and no child process ever has to be waited for. The feed holds on to the clock and
// scheduler, so both are declared before it and are destroyed after it.
struct FailingFeed : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    ManualScheduler sched{clock};
    WarningCapture warnings;
    std::unique_ptr<SensorLogMonitor> feed =
        std::make_unique<SensorLogMonitor>(dir.file("missing/log"), clock, sched);
    int disconnects = 0;

    void SetUp() override {
        feed->onDisconnect = [this] { ++disconnects; };
    }
};

} // namespace

TEST(SensorLogMonitorArguments, TheFixedStreamRequest) {
    const QStringList args = SensorLogMonitor::arguments();
    // The predicate travels as one argument with its spaces and inner quotes intact, which is why
    // there are seven entries and not one per word.
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(0, 6), (QStringList{"stream", "--style", "ndjson", "--level", "default", "--predicate"}));
    EXPECT_EQ(args[6], R"(process == "ControlCenter" AND eventMessage CONTAINS "activity attributions changed")");
    EXPECT_EQ(args[6].size(), 84);
    // The platform's own stand-in, found beside the running executable, never by a build-folder path.
    EXPECT_STREQ(KV_LOG_TOOL, "kestravine-log");
    // /proc/self/exe is a link to the running binary. Resolving it gives the expected folder
    // whatever the working directory is.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(besideExecutable(QStringLiteral(KV_LOG_TOOL)), QFileInfo(exe).absolutePath() + "/kestravine-log");
    EXPECT_EQ(besideExecutable(QStringLiteral("tools/log")), QFileInfo(exe).absolutePath() + "/tools/log");
}

TEST_F(FailingFeed, LaunchFailureLogsDisconnectsBeforeStartReturnsAndSchedulesARestart) {
    feed->start();
    // A failed launch is reported from inside start(), so the count can be checked without running
    // an event loop.
    EXPECT_EQ(disconnects, 1);
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines()[0].startsWith("Kestravine: couldn't start log stream: ")) << warnings.lines()[0].toStdString();
    EXPECT_GT(warnings.lines()[0].size(), QString("Kestravine: couldn't start log stream: ").size());
    EXPECT_FALSE(feed->isRunning());
    EXPECT_TRUE(feed->isRestartPending());
    EXPECT_EQ(sched.nextDue(), Micros(2s));
    // The delay doubles as soon as a restart is scheduled: the pending one waits 2 s, and 4 s is
    // already set aside for the one after it.
    EXPECT_DOUBLE_EQ(feed->retryDelay(), 4.0);
}

TEST_F(FailingFeed, RestartsBackOffTo60Seconds) {
    feed->start();
    std::vector<Micros> delays;
    for (int i = 0; i < 7; ++i) {
        // nextDue() gives the time still to wait, not a point on the clock: after the first 2 s
        // have passed it reads 4 s, not 6 s.
        const Micros due = *sched.nextDue();
        delays.push_back(due);
        // Stopping one microsecond short shows that nothing runs early. The last microsecond then
        // launches and fails within advance(), so the count rises at once.
        sched.advance(due - 1us);
        EXPECT_EQ(disconnects, i + 1) << "restarted early";
        sched.advance(1us);
        EXPECT_EQ(disconnects, i + 2);
    }
    // Doubling 32 s would give 64 s, so the delay is held at 60 s from there on.
    EXPECT_EQ(delays, (std::vector<Micros>{2s, 4s, 8s, 16s, 32s, 60s, 60s}));
    // One warning from start() and one from each of the seven restarts.
    EXPECT_EQ(warnings.lines().size(), 8u);
}

TEST_F(FailingFeed, StartWhileWaitingStartsAtOnceAndKeepsTheDoubledDelay) {
    feed->start();
    sched.advance(2.0); // second failure: the next restart waits 4 s, the one after 8 s
    ASSERT_EQ(disconnects, 2);
    ASSERT_EQ(sched.nextDue(), Micros(4s));
    // This launch fails too and takes the 8 s delay. The 4 s restart has to be cancelled, or two
    // restart chains would run side by side.
    feed->start();
    EXPECT_EQ(disconnects, 3);
    EXPECT_EQ(sched.pendingCount(), 1u); // the earlier restart is gone
    EXPECT_EQ(sched.nextDue(), Micros(8s));
}

TEST_F(FailingFeed, StopForgetsThePendingRestartAndResetsTheDelay) {
    feed->start();
    sched.advance(2.0);
    feed->stop();
    EXPECT_FALSE(feed->isRestartPending());
    EXPECT_DOUBLE_EQ(feed->retryDelay(), 2.0);
    // Ten times the longest delay: a restart that survived stop() would show up as a third
    // disconnect.
    sched.advance(600.0);
    EXPECT_EQ(disconnects, 2); // stop() itself never reports
    feed->start();
    EXPECT_EQ(sched.nextDue(), Micros(2s));
}

TEST_F(FailingFeed, StopOrStartFromTheDisconnectCallbackWins) {
    // The callback runs while start() is still handling the failure, so stop() is entered from
    // within it. Whatever start() does around the callback, it must not leave a restart or a
    // doubled delay behind.
    feed->onDisconnect = [this] {
        ++disconnects;
        feed->stop();
    };
    feed->start();
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(feed->isRestartPending());
    EXPECT_DOUBLE_EQ(feed->retryDelay(), 2.0);
}

// A machine without the tool retries for ever: no failed launch may leave a descriptor behind. The
// same for a path that is a folder or a file that cannot be run.
TEST(SensorLogMonitorLaunch, AThousandFailedLaunchesLeaveNoDescriptorBehind) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("folder")));
    // The file is created without execute permission, so launching it fails despite its script
    // header.
    QFile plain(dir.file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    const auto openDescriptors = [] {
        // Pipes and sockets appear here as links to targets that don't exist as files, and QDir
        // lists those only with QDir::System. Listing the folder opens a descriptor of its own,
        // but it does so in both counts and cancels out.
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    for (const QString& tool : {dir.file("missing/log"), dir.file("folder"), dir.file("plain")}) {
        SCOPED_TRACE(tool.toStdString());
        ManualClock clock;
        ManualScheduler sched(clock);
        WarningCapture warnings;
        SensorLogMonitor feed(tool, clock, sched);
        int disconnects = 0;
        feed.onDisconnect = [&] { ++disconnects; };
        const qsizetype before = openDescriptors();
        // start() gives the first failure and restarts give the other 999. Each failure must leave
        // a restart pending, because the loop dereferences nextDue().
        feed.start();
        while (disconnects < 1000) sched.advance(*sched.nextDue());
        EXPECT_EQ(openDescriptors(), before);
        EXPECT_EQ(warnings.lines().size(), 1000u);
        feed.stop();
    }
}

TEST_F(FailingFeed, APendingRestartOfAReleasedFeedDoesNothing) {
    feed->start();
    // The scheduler outlives the feed here, so the 2 s restart must be cancelled or made harmless
    // on destruction. Otherwise advancing past it would reach a destroyed object.
    feed.reset();
    sched.advance(120.0);
    EXPECT_EQ(disconnects, 1);
}
