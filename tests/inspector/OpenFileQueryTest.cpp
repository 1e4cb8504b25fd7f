// The lsof runner against a stand-in tool: the command line, the output cap, the exit rule and the
// watchdog, whose time the test moves by hand.
#include "inspector/OpenFileQuery.h"
#include "support/TempDir.h"
#include "TestClock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <unistd.h>

namespace kv {
namespace {

using test::eventually;
using test::SharedClock;
using Failure = OpenFileQuery::Failure;

const QString kFake = QStringLiteral(KV_BUILD_DIR "/helpers/inspector_fake_lsof");

class OpenFileQueryTest : public ::testing::Test {
protected:
    SharedClock clock;
    OpenFileQuery query{kFake, clock};
    test::TempDir dir;

    // Starts a run on a thread of its own; the caller moves the clock meanwhile.
    std::future<OpenFileQuery::Result> start(QStringList arguments) {
        return std::async(std::launch::async, [this, arguments] { return query.run(arguments); });
    }
    // Waits until the run has launched its child and taken the watchdog's start.
    void waitForLaunch() { ASSERT_TRUE(eventually([this] { return clock.reads() > 0; })); }

    static pid_t pidIn(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readAll().toInt();
    }
};

TEST_F(OpenFileQueryTest, PassesTheFixedArgumentsThenTheCallersUnchanged) {
    const QStringList mine{"argv", "a file name", "x;rm -rf /", "$(id)", "--", "-n"};
    const OpenFileQuery::Result result = query.run(mine);
    ASSERT_TRUE(result.ok());
    QList<QByteArray> args = result.bytes.split('\0');
    ASSERT_EQ(args.takeLast(), QByteArray());
    QStringList seen;
    for (const QByteArray& a : args) seen << QString::fromUtf8(a);
    EXPECT_EQ(seen, (QStringList{"-nP", "-l", "-M", "+c", "0", "-a", "-u", QString::number(::geteuid())} + mine));
}

TEST_F(OpenFileQueryTest, OutputUpToTheCapIsReturnedWholeOneByteMoreIsTooLarge) {
    const QString pidFile = dir.file("pid");
    const OpenFileQuery::Result whole = query.run({"out", "2097152"});
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.bytes.size(), 2'097'152);
    EXPECT_EQ(query.run({"out", "0"}).bytes, QByteArray());

    // The child would wait forever after writing: the runner must end it and collect it.
    const OpenFileQuery::Result over = query.run({"pidfile", pidFile, "out", "2097153", "hang"});
    EXPECT_EQ(over.failure, Failure::tooLarge);
    EXPECT_TRUE(over.bytes.isEmpty());
    const pid_t pid = pidIn(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1) << "the child is still there";
}

TEST_F(OpenFileQueryTest, ExitRule) {
    struct Case {
        QStringList steps;
        std::optional<Failure> failure;
    } cases[] = {
        {{"out", "5", "exit", "0"}, std::nullopt},
        // lsof's "nothing matched", with or without warnings.
        {{"exit", "1"}, std::nullopt},
        {{"out", "5", "err", "lsof: WARNING: can't stat() fuse file system /run/x", "exit", "1"}, std::nullopt},
        // lsof's own errors exit with 1 too: an item it could not stat, an unknown option.
        {{"err", "lsof: status error on /gone: No such file or directory", "exit", "1"}, Failure::badExit},
        {{"err", "lsof: illegal option character: Z", "err", "lsof 4.95.0", "exit", "1"}, Failure::badExit},
        {{"err", "lsof: status error on /gone", "exit", "0"}, std::nullopt},
        {{"out", "5", "exit", "2"}, Failure::badExit},
        {{"exit", "255"}, Failure::badExit},
        {{"out", "5", "kill"}, Failure::badExit},
    };
    for (const Case& c : cases) {
        const OpenFileQuery::Result result = query.run(c.steps);
        EXPECT_EQ(result.failure, c.failure) << c.steps.join(' ').toStdString();
        if (!c.failure) EXPECT_EQ(result.bytes.size(), c.steps.contains("out") ? 5 : 0);
        else EXPECT_TRUE(result.bytes.isEmpty());
    }
}

TEST_F(OpenFileQueryTest, MissingToolFailsAtLaunch) {
    const OpenFileQuery missing(dir.file("no-such-lsof"), clock);
    EXPECT_EQ(missing.run({}).failure, Failure::launch);
    EXPECT_EQ(clock.reads(), 0) << "no watchdog for a child that never ran";
}

TEST_F(OpenFileQueryTest, WatchdogEndsAHangingChildAfterFiveSeconds) {
    auto run = start({"out", "100", "hang"});
    waitForLaunch();
    clock.advance(seconds(4.9));
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);
    clock.advance(seconds(0.1));
    const OpenFileQuery::Result result = run.get();
    EXPECT_EQ(result.failure, Failure::badExit);
    EXPECT_TRUE(result.bytes.isEmpty());
}

TEST_F(OpenFileQueryTest, ChildThatClosedItsOutputIsStillWatched) {
    auto run = start({"out", "4", "closeout", "hang"});
    waitForLaunch();
    // The end of the output is not the end of the run: the exit status still decides.
    clock.advance(seconds(5));
    EXPECT_EQ(run.get().failure, Failure::badExit);
}

TEST_F(OpenFileQueryTest, ChildCatchingTheTerminateRequestIsKilledAfterTheGrace) {
    const QString marker = dir.file("got-term"), ready = dir.file("handler-set");
    auto run = start({"trapterm", marker, "touch", ready, "hang"});
    waitForLaunch();
    ASSERT_TRUE(eventually([&] { return QFile::exists(ready); }));
    clock.advance(seconds(5));
    ASSERT_TRUE(eventually([&] { return QFile::exists(marker); }));
    clock.advance(seconds(1));
    EXPECT_EQ(run.get().failure, Failure::badExit);
}

TEST_F(OpenFileQueryTest, FinishedChildIsNeverSignalled) {
    const QString marker = dir.file("got-term");
    const OpenFileQuery::Result result = query.run({"trapterm", marker, "out", "3"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.bytes, "xxx");
    clock.advance(seconds(60));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(LsofErrors, OnlyLinesOfLsofsOwnThatAreNotWarningsCount) {
    EXPECT_FALSE(lsofReportedError(""));
    EXPECT_FALSE(lsofReportedError("lsof: WARNING: can't stat() tracefs\nlsof: WARNING: x\n"));
    EXPECT_TRUE(lsofReportedError("lsof: WARNING: x\nlsof: status error on /a: Permission denied\n"));
    EXPECT_FALSE(lsofReportedError("  lsof: indented\nsomething else\n"));
}

} // namespace
} // namespace kv
