// The log tool stand-in as a real program: its arguments, its first line, a line per change, and its
// end when the reader closes the pipe or on SIGTERM. Sources: a device folder of our own held by a real
// child, no sound server and no system bus.
#include "platform/linux/ProcessIdentity.h"
#include "sources/SensorLogMonitor.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment of the test process, copied for the child that is started without QProcess.
extern char** environ;

using namespace kv;
using namespace kv::test;

namespace {

const QString kTool = QStringLiteral(KV_LOG_PROGRAM);
const QString kHolder = QStringLiteral(KV_BUILD_DIR "/helpers/file_holder");

// Points the tool at a temporary device folder with one file, video0, and at sockets in that
// folder that are never made, so the machine's own sound server, bus and devices stay out of the
// result.
class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        QFile video(dev.file("video0"));
        ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRAVINE_LOG_DEVICES", dev.path());
        env.insert("PULSE_SERVER", "unix:" + dev.file("no-server"));
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dev.file("no-bus"));
        env.insert("XDG_RUNTIME_DIR", dev.path()); // no PipeWire daemon either
        env.remove("PIPEWIRE_REMOTE");
        tool.setProcessEnvironment(env);
        // The same settings as NAME=value strings, for the test that calls posix_spawn and so does
        // not use the QProcess environment.
        for (const auto& [k, v] : {std::pair{"KESTRAVINE_LOG_DEVICES", dev.path()},
                                   std::pair{"PULSE_SERVER", "unix:" + dev.file("no-server")},
                                   std::pair{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dev.file("no-bus")},
                                   std::pair{"XDG_RUNTIME_DIR", dev.path()}})
            childEnv << (QByteArray(k) + '=' + v.toUtf8());
    }
    void TearDown() override {
        // A test that fails early leaves the tool running, so it is ended here.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(5000);
        }
    }
    QString nextMessage() {
        if (!tool.canReadLine() && !QTest::qWaitFor([&] { return tool.canReadLine(); }, 5000)) return "<none>";
        const QByteArray line = tool.readLine();
        EXPECT_TRUE(line.endsWith('\n'));
        const auto snapshot = SensorLogMonitor::snapshotOfLine(line.chopped(1));
        EXPECT_TRUE(snapshot && snapshot->isActivity()) << line.toStdString();
        return QJsonDocument::fromJson(line).object().value("eventMessage").toString();
    }

    TempDir dev;
    QProcess tool;
    // Owns the bytes that envp points into, so it must not change before the spawn.
    QByteArrayList childEnv;
};

} // namespace

TEST(SensorLogToolArguments, AnythingButTheFeedsArgumentsExits64) {
    const QStringList feed = SensorLogMonitor::arguments();
    // No arguments, a list cut after six, one too many, and two with a single word changed.
    // replaceInStrings() edits in place, hence the copies of feed.
    const QList<QStringList> wrong = {
        {},
        feed.mid(0, 6),
        feed + QStringList{"--extra"},
        QStringList(feed).replaceInStrings("ControlCenter", "Other"),
        QStringList(feed).replaceInStrings("ndjson", "json"),
    };
    for (const QStringList& args : wrong) {
        QProcess p;
        p.start(kTool, args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 64) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST_F(Tool, WritesTheCurrentSetAtStartAndEachChangeThenEndsOnSigterm) {
    // This holder has the file open before the tool starts, so the first line must already name it
    // without any change having happened.
    auto early = std::make_unique<QProcess>();
    early->start(kHolder, {dev.file("video0")});
    ASSERT_TRUE(early->waitForReadyRead(5000));
    // Looked up while the process lives, as it is read from its /proc entry. The second holder
    // below runs the same program and is expected under the same id.
    const QString id = identifyProcess("/proc", pid_t(early->processId()), DesktopExecIndex::shared())->appId;

    tool.start(kTool, SensorLogMonitor::arguments());
    ASSERT_TRUE(tool.waitForStarted(5000));
    EXPECT_EQ(nextMessage(), "Active activity attributions changed to [\"cam:" + id + "\"]");

    // Closing its input is what ends the holder, and with it the use of the device.
    early->closeWriteChannel();
    ASSERT_TRUE(early->waitForFinished(5000));
    EXPECT_EQ(nextMessage(), "Active activity attributions changed to []");

    QProcess holder;
    holder.start(kHolder, {dev.file("video0")});
    EXPECT_EQ(nextMessage(), "Active activity attributions changed to [\"cam:" + id + "\"]");
    holder.closeWriteChannel();
    holder.waitForFinished(5000);
    EXPECT_EQ(nextMessage(), "Active activity attributions changed to []");

    ::kill(pid_t(tool.processId()), SIGTERM);
    ASSERT_TRUE(tool.waitForFinished(5000));
    // A normal exit shows that the tool handled SIGTERM and was not killed by it.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
}

TEST_F(Tool, EndsWhenItsReaderClosesThePipe) {
    int out[2];
    // With close-on-exec the child inherits neither end as such. If it kept a copy of the read
    // end, the pipe would still have a reader after the test closes its own, and the tool would
    // never notice.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on standard output does not carry the close-on-exec flag, so it stays open in
    // the tool.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<QByteArray> args{QFile::encodeName(kTool)};
    for (const QString& a : SensorLogMonitor::arguments()) args.push_back(a.toUtf8());
    // argv only points into args, which must stay alive and unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (QByteArray& e : childEnv) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    char buf[4096];
    // Blocks until the tool has written, so the pipe is closed on a tool that is already running.
    ASSERT_GT(::read(out[0], buf, sizeof buf), 0); // the first line
    ::close(out[0]);
    int status = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5000));
    // If the wait above has collected the child, this returns -1 and the branch is skipped; 0
    // means it is still running, and it is then killed and collected.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // True only for an exit of the tool's own, so death by SIGPIPE or by the SIGKILL above fails
    // here.
    EXPECT_TRUE(WIFEXITED(status));
}
