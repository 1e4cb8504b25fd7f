// The feed against the real stand-in log tool, run as its child process. Restart delays run on virtual
// time; the child's output and exit are awaited with a bounded deadline.
#include "platform/ProcessReaper.h"
#include "sources/SensorLogMonitor.h"
#include "sources/WarningCapture.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;
using Key = SensorLogMonitor::Key;
using Snapshot = SensorLogMonitor::Snapshot;

namespace {

constexpr int kDeadlineMs = 10000;
constexpr const char* kScenarioVariable = "KESTRAVINE_LOG_SCENARIO";

Snapshot act(std::initializer_list<Key> keys) { return Snapshot::activity(QSet<Key>(keys)); }

// Children of this test process that are still alive (zombies included).
QList<int> liveChildren() {
    QList<int> out;
    const QString me = QString::number(::getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == me.toUtf8()) out << pid.toInt();
    }
    return out;
}

class Feed : public ::testing::Test {
protected:
    ManualClock clock;
    ManualScheduler sched{clock};
    std::unique_ptr<SensorLogMonitor> feed;
    std::vector<Snapshot> snapshots;
    std::vector<Date> times;
    int disconnects = 0;

    void SetUp() override {
        qunsetenv(kScenarioVariable);
        feed = std::make_unique<SensorLogMonitor>(QStringLiteral(KV_LOG_STANDIN), clock, sched);
        feed->onSnapshot = [this](const Snapshot& s, Date at) {
            snapshots.push_back(s);
            times.push_back(at);
        };
        feed->onDisconnect = [this] { ++disconnects; };
    }

    void TearDown() override {
        if (feed) feed->stop();
        feed.reset();
        qunsetenv(kScenarioVariable);
        EXPECT_TRUE(QTest::qWaitFor([] { return ProcessReaper::pendingCount() == 0; }, kDeadlineMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QTest::qWaitFor([] { return liveChildren().isEmpty(); }, kDeadlineMs))
            << "children left: " << liveChildren().size();
    }

    static void useScenario(const char* name) {
        qputenv(kScenarioVariable, QByteArray(KV_FIXTURES "/logstream/") + name);
    }
    bool waitForSnapshots(std::size_t n) {
        return QTest::qWaitFor([&] { return snapshots.size() >= n; }, kDeadlineMs);
    }
    bool waitForDisconnects(int n) {
        return QTest::qWaitFor([&] { return disconnects >= n; }, kDeadlineMs);
    }
    // Lets every released child be collected, so that anything it could still deliver has arrived.
    static bool settle() {
        const bool reaped = QTest::qWaitFor([] { return ProcessReaper::pendingCount() == 0; }, kDeadlineMs);
        QCoreApplication::processEvents();
        return reaped;
    }
};

} // namespace

TEST_F(Feed, ReportsAttributionMessagesAndIgnoresEverythingElse) {
    useScenario("feed.scenario");
    feed->start();
    ASSERT_TRUE(feed->isRunning());
    ASSERT_TRUE(waitForSnapshots(5));
    EXPECT_EQ(snapshots, (std::vector<Snapshot>{
                             act({{Sensor::mic, "com.example.Recorder"}, {Sensor::camera, "com.example.Recorder"}}),
                             act({{Sensor::location, "System Services"}, {Sensor::screen, "com.example.Share"}}),
                             Snapshot::unavailable(),
                             Snapshot::unavailable(),
                             act({}),
                         }));
    EXPECT_EQ(times.front(), clock.now()); // the time of handling, from the injected clock
    EXPECT_EQ(disconnects, 0);
    EXPECT_TRUE(feed->isRunning());
}

TEST_F(Feed, FramesLinesAcrossChunksAndSeveralLinesInOneChunk) {
    useScenario("split-chunks.scenario");
    feed->start();
    ASSERT_TRUE(waitForSnapshots(3));
    EXPECT_EQ(snapshots, (std::vector<Snapshot>{act({{Sensor::mic, "com.example.Split"}}),
                                                act({{Sensor::camera, "com.example.One"}}),
                                                act({{Sensor::camera, "com.example.Two"}})}));
}

TEST_F(Feed, AnOverlongLineIsReportedUnavailableAndTheStreamGoesOn) {
    useScenario("overflow.scenario");
    feed->start();
    ASSERT_TRUE(waitForSnapshots(2));
    EXPECT_EQ(snapshots, (std::vector<Snapshot>{Snapshot::unavailable(), act({{Sensor::mic, "com.example.After"}})}));
    EXPECT_EQ(disconnects, 0);
    EXPECT_TRUE(feed->isRunning());
}

TEST_F(Feed, QuickExitsBackOffAndAReadableReportResetsTheDelay) {
    useScenario("quick-exit.scenario");
    feed->start();
    std::vector<Micros> delays;
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(waitForDisconnects(i));
        ASSERT_TRUE(settle());
        EXPECT_EQ(disconnects, i) << "one disconnect per process";
        EXPECT_FALSE(feed->isRunning());
        delays.push_back(*sched.nextDue());
        if (i == 6) useScenario("report-then-exit.scenario");
        sched.advance(delays.back());
    }
    EXPECT_EQ(delays, (std::vector<Micros>{2s, 4s, 8s, 16s, 32s, 60s}));

    ASSERT_TRUE(waitForDisconnects(7));
    ASSERT_EQ(snapshots, std::vector<Snapshot>{act({{Sensor::camera, "com.example.Call"}})});
    EXPECT_EQ(sched.nextDue(), Micros(2s));
    ASSERT_TRUE(settle());
    EXPECT_EQ(disconnects, 7); // end of output and exit of that process count once
}

TEST_F(Feed, StopWhileRunningTerminatesTheToolWithoutADisconnect) {
    useScenario("quick-exit.scenario");
    feed->start();
    ASSERT_TRUE(waitForDisconnects(1));
    qunsetenv(kScenarioVariable); // a quiet system: the tool runs until terminated
    sched.advance(2.0);
    ASSERT_TRUE(feed->isRunning());
    ASSERT_EQ(liveChildren().size(), 1);
    feed->start(); // already running: nothing happens
    EXPECT_EQ(liveChildren().size(), 1);
    feed->stop();
    EXPECT_FALSE(feed->isRunning());
    EXPECT_DOUBLE_EQ(feed->retryDelay(), 2.0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QTest::qWaitFor([] { return liveChildren().isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(Feed, OutputAfterARestartFromTheCallbackIsIgnored) {
    useScenario("burst-then-wait.scenario");
    feed->onSnapshot = [this](const Snapshot& s, Date) {
        snapshots.push_back(s);
        if (snapshots.size() == 1) {
            qunsetenv(kScenarioVariable);
            feed->stop();
            feed->start();
        }
    };
    feed->start();
    ASSERT_TRUE(waitForSnapshots(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(snapshots, std::vector<Snapshot>{act({{Sensor::mic, "com.example.First"}})});
    EXPECT_EQ(disconnects, 0);
    EXPECT_TRUE(feed->isRunning());
}

TEST_F(Feed, ReleasingARunningFeedEndsItsToolQuietly) {
    feed->start(); // a quiet system: the tool runs until terminated
    ASSERT_TRUE(feed->isRunning());
    ASSERT_EQ(liveChildren().size(), 1);
    feed.reset(); // TearDown checks that the child was reaped
    ASSERT_TRUE(settle());
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(Feed, AnExitAfterStopChangesNothing) {
    useScenario("report-then-exit.scenario");
    feed->onSnapshot = [this](const Snapshot& s, Date) {
        snapshots.push_back(s);
        feed->stop();
    };
    feed->start();
    ASSERT_TRUE(waitForSnapshots(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(sched.pendingCount(), 0u);
    EXPECT_FALSE(feed->isRunning());
}

TEST_F(Feed, ClosedOutputIsOneDisconnectAndTheToolIsEnded) {
    useScenario("close-stdout.scenario");
    feed->start();
    ASSERT_TRUE(waitForDisconnects(1));
    EXPECT_EQ(snapshots, std::vector<Snapshot>{act({{Sensor::screen, "com.example.Share"}})});
    ASSERT_TRUE(settle()); // the tool stayed alive: the feed terminated it
    EXPECT_TRUE(QTest::qWaitFor([] { return liveChildren().isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(sched.nextDue(), Micros(2s));
}

TEST_F(Feed, AMissingExecutableIsADisconnectAndARestart) {
    feed = std::make_unique<SensorLogMonitor>(QStringLiteral(KV_BUILD_DIR "/no-such-tool/log"), clock, sched);
    feed->onDisconnect = [this] { ++disconnects; };
    WarningCapture warnings;
    feed->start();
    EXPECT_EQ(disconnects, 1);
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines()[0].startsWith("Kestravine: couldn't start log stream: "));
    EXPECT_EQ(sched.nextDue(), Micros(2s));
    EXPECT_TRUE(liveChildren().isEmpty());
}

// The tool exits and leaves behind a helper that keeps writing to the pipe without pause: the feed
// reads what the pipe held at the exit, reports the disconnect and ends the helper with the tool's
// process group, without the main thread waiting for the pipe to run dry.
TEST_F(Feed, AHelperLeftWritingAfterTheExitNeitherHangsTheFeedNorOutlivesIt) {
    // Orphans of our children come to this process, so the helper can be watched and collected.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Restore {
        ~Restore() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } restore;
    useScenario("helper-left-behind.scenario");
    feed->start();
    ASSERT_TRUE(waitForDisconnects(1));
    EXPECT_EQ(snapshots, std::vector<Snapshot>{act({{Sensor::mic, "com.example.Recorder"}})});
    EXPECT_FALSE(feed->isRunning());
    EXPECT_EQ(sched.nextDue(), Micros(2s));
    ASSERT_TRUE(settle());
    // Whatever is left is the helper, reparented here: it must end without anyone asking it again.
    const bool ended = QTest::qWaitFor([] {
        for (const int pid : liveChildren()) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        }
        return true;
    }, kDeadlineMs);
    EXPECT_TRUE(ended) << "the helper outlived the tool";
    for (const int pid : liveChildren()) ::kill(pid, SIGKILL); // never leave it behind
    EXPECT_EQ(disconnects, 1);
}

// A tool that ignores SIGTERM is killed once the grace is over, by stop() itself: after a stop the event
// loop may never run again (the application is quitting), so no timer can be left to do it.
TEST_F(Feed, StopEndsAToolThatIgnoresSigtermWithinTheGraceWithoutTheEventLoop) {
    const QString script = QDir(QStringLiteral(KV_BUILD_DIR "/tmp")).filePath(QStringLiteral("stubborn-log-%1").arg(::getpid()));
    QDir().mkpath(QStringLiteral(KV_BUILD_DIR "/tmp"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ntrap '' TERM\nexec sleep 600\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{script};

    feed = std::make_unique<SensorLogMonitor>(script, clock, sched);
    feed->setStopGrace(300ms);
    feed->start();
    ASSERT_TRUE(feed->isRunning());
    ASSERT_EQ(liveChildren().size(), 1);
    const int pid = liveChildren().first();
    // Once SIGTERM is ignored (bit 15 of SigIgn), asking the tool to end does nothing.
    const auto ignoresTerm = [pid] {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigIgn:")) return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(ignoresTerm, kDeadlineMs));

    QElapsedTimer took;
    took.start();
    feed->stop();
    const qint64 ms = took.elapsed();
    // Gone and reaped before stop() returned, with no event processed in between.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 300 + 1000 + 500);
    EXPECT_EQ(disconnects, 0);
}

TEST(LogStandIn, RefusesAnyOtherArguments) {
    const QStringList feedArgs = SensorLogMonitor::arguments();
    const std::vector<QStringList> wrong = {{}, {"stream"}, feedArgs.mid(0, 6),
                                            feedArgs + QStringList{"--debug"},
                                            QStringList(feedArgs).replaceInStrings("ndjson", "json")};
    for (const QStringList& args : wrong) {
        QProcess p;
        p.start(QStringLiteral(KV_LOG_STANDIN), args);
        ASSERT_TRUE(p.waitForFinished(kDeadlineMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 64) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}
