// One instance per history, with the demo build run as real processes (offscreen, no desktop):
// second launches with and without a reachable channel, a killed first instance, a flood of idle
// connections, and what a killed save leaves behind; launches while the first is still starting or
// already quitting, a lock whose file names another process than its holder's, the same folder spelled
// through links, and helpers of the feed that try to outlive the application; and what an update's swap tells an application it starts again.
#include "e2e/DemoHome.h"
#include "shell/ReopenChannel.h"
#include "platform/linux/InstanceLock.h"
#include "shell/SingleInstance.h"
#include "support/DeepFolder.h"
#include "support/LockHolderProcess.h"
#include "support/SocketDir.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

using Home = DemoHome;

// Gathers what `launch` writes on its error output into `said` until a whole line has come or it
// ended; false when neither happened within a minute.
bool awaitFirstLine(QProcess& launch, QByteArray& said) {
    return QTest::qWaitFor([&] {
        said += launch.readAllStandardError();
        return said.contains('\n') || launch.state() == QProcess::NotRunning;
    }, 60000);
}

// Whether process `pid` holds a lock on `file` (read from /proc/locks, which takes no lock itself).
bool holdsLock(qint64 pid, const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    const QByteArray owner = ' ' + QByteArray::number(pid) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n'))
        if (line.contains("FLOCK") && line.contains(owner) && line.contains(inode)) return true;
    return false;
}

bool waitForLock(const QProcess& p, const Home& home) {
    return QTest::qWaitFor([&] {
        return p.state() == QProcess::Running
            && holdsLock(p.processId(), home.dataFolder() + QStringLiteral("/instance.lock"));
    }, 30000);
}

QStringList sensorsIn(const QString& eventsFile) {
    QFile f(eventsFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
        out << v.toObject().value(QStringLiteral("sensor")).toString();
    return out;
}

TEST(SingleInstanceEndToEnd, WithoutAChannelASecondLaunchLeavesWithAMessageAndTheHistoryKeepsEverything) {
    TempDir dir;
    // A runtime folder that is a regular file: no channel can be made.
    const QString runtime = dir.file(QStringLiteral("runtime"));
    QFile(runtime).open(QIODevice::WriteOnly);
    Home home(dir.path(), runtime);
    QProcess first, second;
    home.launch(first);
    ASSERT_TRUE(waitForLock(first, home));

    second.setProcessChannelMode(QProcess::SeparateChannels);
    home.launch(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError())
                    .contains(QStringLiteral("Kestravine is already running for %1 (process %2).")
                                  .arg(home.dataFolder(), QString::number(first.processId()))));
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first one's history, written when it quits, holds all it recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sensorsIn(home.dataFolder() + QStringLiteral("/events.json")).size() >= 4; },
                                30000)) << "the first instance saved nothing";
    quitDemo(first);
    const QStringList sensors = sensorsIn(home.dataFolder() + QStringLiteral("/events.json"));
    for (const char* s : {"mic", "camera", "screen", "location"}) EXPECT_TRUE(sensors.contains(QLatin1String(s))) << s;
}

TEST(SingleInstanceEndToEnd, AKilledInstanceLeavesNothingThatBlocksOrPilesUp) {
    TempDir dir;
    SocketDir sockets; // short, so the channel is a socket file however deep the checkout lies
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    const QByteArray address = home.channel();
    ASSERT_FALSE(address.startsWith('\0')) << "this case wants a socket file";
    QProcess first;
    home.launch(first);
    ASSERT_TRUE(waitForLock(first, home));
    ASSERT_TRUE(reopenDemo(address, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.dataFolder() + QStringLiteral("/events.json")); }, 30000));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(address))) << "the killed instance's socket file stays behind";

    // What a save cut short leaves, beside things that only look like it and must stay.
    const QString data = home.dataFolder();
    const auto plant = [&](const QString& name, const QByteArray& bytes) {
        QFile f(data + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    plant(QStringLiteral(".events.json.Ab12Cd"), QByteArray(1 << 20, '['));
    plant(QStringLiteral(".state.json.x9Y8z7"), "{");
    plant(QStringLiteral(".events.json.keep"), "mine");
    plant(QStringLiteral("notes.json.Ab12Cd"), "mine");
    const QString outside = dir.file(QStringLiteral("outside.txt"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(data + QStringLiteral("/.events.json.Link12")).constData()), 0);
    const QString config = home.root + QStringLiteral("/config/Kestravine");
    QDir().mkpath(config);
    QFile defaultsTemp(config + QStringLiteral("/.defaults.json.QwErTy"));
    ASSERT_TRUE(defaultsTemp.open(QIODevice::WriteOnly));
    defaultsTemp.close();

    QProcess next;
    home.launch(next);
    ASSERT_TRUE(waitForLock(next, home)) << "the stale lock or socket blocked the next start";
    EXPECT_TRUE(reopenDemo(address, 20000)) << "the new instance does not answer at the stale socket's place";
    const QStringList left = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(QStringLiteral(".events.json.Ab12Cd")));
    EXPECT_FALSE(left.contains(QStringLiteral(".state.json.x9Y8z7")));
    EXPECT_FALSE(QFileInfo::exists(defaultsTemp.fileName()));
    for (const char* kept : {".events.json.keep", "notes.json.Ab12Cd", ".events.json.Link12", "events.json"})
        EXPECT_TRUE(left.contains(QLatin1String(kept))) << kept;
    EXPECT_TRUE(QFileInfo::exists(outside));
    QFile events(data + QStringLiteral("/events.json"));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(events.readAll()).isArray());

    // Another data folder (as the demo keeps) runs beside it, on the same runtime folder.
    TempDir otherDir;
    Home other(otherDir.path(), home.runtime);
    QProcess beside;
    other.launch(beside);
    ASSERT_TRUE(waitForLock(beside, other));
    EXPECT_TRUE(reopenDemo(other.channel(), 20000));
    EXPECT_EQ(next.state(), QProcess::Running);
    quitDemo(beside);
    quitDemo(next);
}

TEST(SingleInstanceEndToEnd, ADeepRuntimeFolderAndAFloodOfIdleConnectionsStillLetASecondLaunchThrough) {
    TempDir dir;
    const QString runtime = privateFolder(deepFolder(dir.file(QStringLiteral("run")), 150));
    Home home(dir.path(), runtime);
    ASSERT_TRUE(home.channel().startsWith('\0'));
    QProcess first;
    home.launch(first);
    ASSERT_TRUE(waitForLock(first, home));
    ASSERT_TRUE(reopenDemo(home.channel(), 20000));

    // More idle connections than the process has descriptors.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray name = home.channel();
    ::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    std::vector<int> idle;
    int connected = 0;
    for (int i = 0; i < 1100; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        idle.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0) ++connected;
    }
    EXPECT_GT(connected, 0);
    EXPECT_LE(connected, ReopenChannel::kMaxConnections + ReopenChannel::kBacklog + 1);

    // A real second launch gets through while the idle ones are still held, and leaves at once.
    QProcess second;
    home.launch(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    for (const int fd : idle) ::close(fd);
    EXPECT_TRUE(reopenDemo(home.channel(), 20000));
    quitDemo(first);
}

// The stage the lock holder wrote, once it is `wanted`; waits on nothing but the file.
bool waitForStage(const Home& home, InstanceLock::Stage wanted) {
    return QTest::qWaitFor([&] { return InstanceLock::stageOf(home.lockFile()) == wanted; }, 30000);
}

// A history large enough that loading it takes a while: the first instance stays "starting" long
// enough to be caught there.
void plantLargeHistory(const Home& home, int entries) {
    QDir().mkpath(home.dataFolder());
    QFile::setPermissions(home.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray text = "[";
    for (int i = 0; i < entries; ++i) {
        if (i) text += ',';
        text += QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","end":"2025-03-14T09:27:00Z",)"
                               R"("whileAway":false,"firstTime":false,"sensor":"mic","bundleID":"com.a","appName":"A"})")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                    .toUtf8();
    }
    text += ']';
    QFile f(home.dataFolder() + QStringLiteral("/events.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A second launch while the first is starting (and held there beyond the hand-over time) waits and
// is answered once the first has started; one while the first is quitting (its feed tool holds out
// for the whole stop grace) waits for the lock and runs on as the new instance.
TEST(SingleInstanceEndToEnd, ALaunchWhileTheFirstIsStartingIsAnsweredOnceItHasStarted) {
    TempDir dir;
    SocketDir sockets;
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    plantLargeHistory(home, 60000);
    QProcess first;
    home.launch(first);
    ASSERT_TRUE(waitForStage(home, InstanceLock::Stage::starting));
    ::kill(pid_t(first.processId()), SIGSTOP);
    ASSERT_EQ(InstanceLock::stageOf(home.lockFile()), InstanceLock::Stage::starting)
        << "the first had started before it could be held there";

    QProcess second;
    second.setProcessChannelMode(QProcess::SeparateChannels);
    home.launch(second);
    // Held past the time a launch gives a running instance to answer.
    EXPECT_FALSE(second.waitForFinished(SingleInstance::kHandOverMs + 1500))
        << second.readAllStandardError().toStdString();
    ::kill(pid_t(first.processId()), SIGCONT);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    quitDemo(first);
}

TEST(SingleInstanceEndToEnd, ALaunchWhileTheFirstIsQuittingRunsOnceTheFirstHasEnded) {
    TempDir dir;
    SocketDir sockets;
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    home.useScenario({QStringLiteral("@hold-term"), QStringLiteral("@wait")});
    QProcess first;
    home.launch(first);
    ASSERT_TRUE(waitForStage(home, InstanceLock::Stage::running));
    first.terminate();
    ASSERT_TRUE(waitForStage(home, InstanceLock::Stage::quitting));

    QProcess second;
    second.setProcessChannelMode(QProcess::SeparateChannels);
    home.launch(second);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(waitForLock(second, home)) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(reopenDemo(home.channel(), 20000)) << "the new instance does not answer";
    quitDemo(second);
}

// CPU time (user and system) a process has used so far, in seconds, from /proc/<pid>/stat.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // The fields after the program's name: state is the first, utime the 12th, stime the 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// A second launch while the first is stuck starting or quitting (held with SIGSTOP): it waits without
// using the processor, says once what it waits for and how to end it, and runs itself once the stuck
// process has been killed.
TEST(SingleInstanceEndToEnd, ALaunchWaitingOnAStuckInstanceSleepsSaysWhatItWaitsForAndTakesOverOnceItIsGone) {
    struct Case {
        InstanceLock::Stage stage;
        const char* word;
        int waitMs; // how long the waiting launch is watched
    };
    for (const Case& c : {Case{InstanceLock::Stage::starting, "starting", 10000},
                          Case{InstanceLock::Stage::quitting, "quitting", 4000}}) {
        SCOPED_TRACE(c.word);
        TempDir dir;
        SocketDir sockets;
        Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
        QProcess first;
        if (c.stage == InstanceLock::Stage::starting) {
            plantLargeHistory(home, 60000);
            home.launch(first);
        } else {
            // The feed tool holds out for the whole stop grace, so the first stays "quitting" a while.
            home.useScenario({QStringLiteral("@hold-term"), QStringLiteral("@wait")});
            home.launch(first);
            ASSERT_TRUE(waitForStage(home, InstanceLock::Stage::running));
            first.terminate();
        }
        ASSERT_TRUE(waitForStage(home, c.stage));
        ::kill(pid_t(first.processId()), SIGSTOP);
        ASSERT_EQ(InstanceLock::holderOf(home.lockFile()), (InstanceLock::Holder{first.processId(), c.stage}))
            << "the first moved on before it could be held there";

        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        home.launch(second);
        // The line comes after a few seconds of waiting, once; by then the launch only waits.
        QByteArray said;
        ASSERT_TRUE(awaitFirstLine(second, said)) << "the waiting launch said nothing";
        ASSERT_EQ(second.state(), QProcess::Running) << said.toStdString();
        const QString pid = QString::number(first.processId());
        EXPECT_EQ(QString::fromLocal8Bit(said).trimmed(),
                  QStringLiteral("Kestravine is waiting for its instance for %1 (process %2), which is still %3. "
                                 "If it stays stuck, end it with: kill -KILL %2")
                      .arg(home.dataFolder(), pid, QLatin1String(c.word)));

        // Waiting costs no measurable processor time, however long it lasts.
        const double before = cpuSeconds(second.processId());
        EXPECT_FALSE(second.waitForFinished(c.waitMs));
        const double used = cpuSeconds(second.processId()) - before;
        EXPECT_GE(before, 0);
        EXPECT_LT(used, 0.2) << "CPU seconds used while waiting " << c.waitMs << " ms";
        ::testing::Test::RecordProperty(std::string("cpuSecondsWaiting_") + c.word, std::to_string(used));
        said += second.readAllStandardError();
        EXPECT_EQ(said.count('\n'), 1) << "said more than once: " << said.toStdString();

        // Once the stuck process is gone (as the line says to end it), the waiting launch is the instance.
        first.kill();
        ASSERT_TRUE(first.waitForFinished(10000));
        ASSERT_TRUE(waitForLock(second, home)) << second.readAllStandardError().toStdString();
        EXPECT_TRUE(reopenDemo(home.channel(), 20000)) << "the new instance does not answer";
        quitDemo(second);
    }
}

// The holder of the lock is the process the kernel says holds it, not the one the lock file names: a
// file naming another process (one that has gone, or a live one) is not the holder's word, so the
// launch gives the holder the hand-over time and leaves naming it; one in a pid namespace of its own
// names itself "1" there and is still the holder named, waited for while it is starting, and ended by
// the command the launch gives.
namespace {

struct HolderCase {
    const char* name;
    QString stage;
    QString namedPid; // empty: the holder's own, in its namespace
    LockHolderProcess::Namespace space;
    bool waits; // for the holder to end, rather than leaving
};

void launchBesideHolder(const HolderCase& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SocketDir sockets;
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    QDir().mkpath(home.dataFolder());
    QFile::setPermissions(home.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LockHolderProcess holder;
    if (!holder.start(home.lockFile(), c.stage, c.namedPid, c.space)) {
        if (c.space == LockHolderProcess::Namespace::own)
            GTEST_SKIP() << "unshare refused a pid namespace: " << holder.why.toStdString();
        FAIL() << holder.why.toStdString();
    }
    const QString pid = QString::number(holder.pid());

    QProcess second;
    second.setProcessChannelMode(QProcess::SeparateChannels);
    home.launch(second);
    if (!c.waits) {
        ASSERT_TRUE(second.waitForFinished(60000)) << "a launch waits on a holder that does not answer";
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()).trimmed(),
                  QStringLiteral("Kestravine is already running for %1 (process %2), which does not answer. "
                                 "If it stays stuck, end it with: kill -KILL %2")
                      .arg(home.dataFolder(), pid));
        return;
    }
    QByteArray said;
    ASSERT_TRUE(awaitFirstLine(second, said)) << "the waiting launch said nothing";
    ASSERT_EQ(second.state(), QProcess::Running) << said.toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(said).trimmed(),
              QStringLiteral("Kestravine is waiting for its instance for %1 (process %2), which is still starting. "
                             "If it stays stuck, end it with: kill -KILL %2")
                  .arg(home.dataFolder(), pid));
    // Doing as told ends the holder, and the launch runs in its place.
    ASSERT_EQ(::kill(pid_t(holder.pid()), SIGKILL), 0);
    ASSERT_TRUE(waitForLock(second, home)) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(reopenDemo(home.channel(), 20000)) << "the new instance does not answer";
    quitDemo(second);
}

} // namespace

TEST(SingleInstanceEndToEnd, TheLaunchNamesTheProcessHoldingTheLockAndHowToEndIt) {
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const QString gonePid = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    for (const HolderCase& c :
         {HolderCase{"naming a gone process", QStringLiteral("starting"), gonePid, LockHolderProcess::Namespace::shared, false},
          HolderCase{"naming a live process", QStringLiteral("starting"), QString::number(::getpid()),
                     LockHolderProcess::Namespace::shared, false},
          HolderCase{"running, not answering", QStringLiteral("running"), {}, LockHolderProcess::Namespace::shared, false}})
        launchBesideHolder(c);
}

// Apart from the cases above, so that where unshare is refused only this one is skipped.
TEST(SingleInstanceEndToEnd, AHolderStartingInItsOwnPidNamespaceIsWaitedForAndNamed) {
    launchBesideHolder({"starting in its own pid namespace", QStringLiteral("starting"), {},
                        LockHolderProcess::Namespace::own, true});
}

// A home reached through a link, and a data folder that is itself a link: every spelling of one
// folder leads to the one instance running for it.
TEST(SingleInstanceEndToEnd, TheSameFolderSpelledThroughLinksHasOneInstance) {
    TempDir dir;
    SocketDir sockets;
    const QString runtime = privateFolder(sockets.file(QStringLiteral("run")));
    QDir().mkpath(dir.file(QStringLiteral("real")));
    ASSERT_EQ(::symlink("real", QFile::encodeName(dir.file(QStringLiteral("link"))).constData()), 0);
    Home real(dir.file(QStringLiteral("real")), runtime);
    Home linked(dir.file(QStringLiteral("link")), runtime);
    QProcess first;
    real.launch(first);
    ASSERT_TRUE(waitForLock(first, real));
    QProcess second;
    second.setProcessChannelMode(QProcess::SeparateChannels);
    linked.launch(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    quitDemo(first);

    // A data folder that is a link: the history refuses it, and still only one instance runs, which
    // a launch through the link's target also reaches.
    Home other(dir.file(QStringLiteral("other")), runtime);
    Home direct(dir.file(QStringLiteral("direct")), runtime);
    direct.env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("shared")));
    const QString target = dir.file(QStringLiteral("shared/Kestravine"));
    QDir().mkpath(target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(other.dataFolder()).constData()), 0);
    QProcess a, b;
    other.launch(a);
    other.launch(b);
    QProcess* ended = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ended = a.state() == QProcess::NotRunning ? &a : b.state() == QProcess::NotRunning ? &b : nullptr;
        return ended != nullptr;
    }, 60000)) << "two instances run for one folder";
    EXPECT_EQ(ended->exitCode(), 0);
    QProcess& running = ended == &a ? b : a;
    EXPECT_EQ(running.state(), QProcess::Running);

    QProcess third;
    third.setProcessChannelMode(QProcess::SeparateChannels);
    direct.launch(third);
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().toStdString();
    EXPECT_EQ(running.state(), QProcess::Running);
    quitDemo(running);
}

// A helper of the feed tool that leaves the tool's process group and session is ended and reaped
// when the application quits.
TEST(SingleInstanceEndToEnd, AFeedHelperInASessionOfItsOwnEndsWithTheApplication) {
    TempDir dir;
    SocketDir sockets;
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    home.useScenario({QStringLiteral("@escape escaped.pid"), QStringLiteral("@wait")});
    QProcess app;
    home.launch(app);
    const QString pidFile = home.root + QStringLiteral("/escaped.pid");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 30000));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(f.readAll().trimmed().toLong());
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::getsid(helper), helper) << "the helper did not leave the tool's session";

    quitDemo(app);
    // Gone, not a zombie left for someone else to reap.
    EXPECT_EQ(::kill(helper, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace

namespace {

// An application the update's swap put back is told which version could not start: it keeps that in
// its defaults for the settings to tell, and hands the variable to none of its children.
TEST(SingleInstanceEndToEnd, AnApplicationPutBackByAnUpdateKeepsTheVersionThatCouldNotStart) {
    TempDir dir;
    SocketDir sockets;
    Home home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    home.env.insert(QStringLiteral("KV_UPDATE_ROLLED_BACK"), QStringLiteral("9.9"));
    QProcess app;
    home.launch(app);
    ASSERT_TRUE(waitForStage(home, InstanceLock::Stage::running));
    // The feed tool it started does not carry the variable.
    QByteArray toolEnvironment;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(app.processId()));
        if (!children.open(QIODevice::ReadOnly)) return false;
        const QByteArray first = children.readAll().trimmed().split(' ').value(0);
        QFile environ(QStringLiteral("/proc/%1/environ").arg(QString::fromLatin1(first)));
        if (first.isEmpty() || !environ.open(QIODevice::ReadOnly)) return false;
        toolEnvironment = environ.readAll();
        return !toolEnvironment.isEmpty();
    }, 30000));
    EXPECT_TRUE(toolEnvironment.contains("XDG_DATA_HOME="));
    EXPECT_FALSE(toolEnvironment.contains("KV_UPDATE_ROLLED_BACK"));
    quitDemo(app);
    QFile defaults(home.root + QStringLiteral("/config/Kestravine/defaults.json"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QByteArray text = defaults.readAll();
    EXPECT_TRUE(text.contains("rolledBackUpdate") && text.contains("9.9")) << text.constData();
}

} // namespace
