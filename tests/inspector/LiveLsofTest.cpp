// The runner and the parsers against the real lsof: sockets and files this test opens, and a child
// process with its working folder inside an inspected folder.
#include "inspector/BackgroundRead.h"
#include "inspector/ConnectionSnapshot.h"
#include "inspector/ConnectionsView.h"
#include "inspector/FileHolders.h"
#include "inspector/OpenFileQuery.h"
#include "platform/Clock.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {
namespace {

// A socket closed when the test ends.
struct Fd {
    // Starts at -1, meaning nothing to close; the destructor skips negative values, so a failed
    // socket or accept call can be wrapped as well.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // in between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Local port in host byte order, read back from the kernel because listeners and clients alike let
// it pick the number. Anything that is not AF_INET is read as IPv6.
int portOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                                        : ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// A listener on the loopback address of `family` with the given backlog.
int listener(int family, int backlog) {
    // Close-on-exec keeps this socket out of the processes the tests start, so it is held by this
    // process alone.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (family == AF_INET) {
        // Zeroed, so sin_port stays 0 and the kernel assigns a free port; portOf() finds out
        // which. Parallel runs therefore don't compete for a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ::listen(fd, backlog);
    return fd;
}

// Connects to `port` on loopback; without blocking when asked, so the handshake may stay open.
int connectTo(int family, int port, bool blocking) {
    // With SOCK_NONBLOCK, connect() returns at once while the handshake is still under way, and
    // the socket stays in SYN_SENT until the listener's side answers.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<uint16_t>(port));
        a.sin6_addr = in6addr_loopback;
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    return fd;
}

// The real lsof with room to finish on a busy machine: the application's own watchdog is for a
// person waiting, and a test run beside many others may take far longer without anything being wrong.
const OpenFileQuery& patient() {
    // One runner shared by the tests, created on first use. The limit is in microseconds:
    // 120'000'000 is two minutes.
    static const OpenFileQuery query(QStringLiteral(KV_LSOF_TOOL), Clock::system(), Micros(120'000'000));
    return query;
}

// The name lsof is expected to report for this process. Linux keeps at most 15 characters of a
// command name, so a longer executable name is cut to match.
QString self() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15); }

// Runs lsof once and keeps this process's entries, since the same user's other processes have
// connections too. A failed run is recorded as a test failure but does not stop the caller.
std::vector<ConnectionSnapshot::Entry> liveConnections() {
    const OpenFileQuery::Result run = patient().run(ConnectionSnapshot::arguments());
    EXPECT_TRUE(run.ok());
    std::vector<ConnectionSnapshot::Entry> mine;
    for (const auto& e : ConnectionSnapshot::parse(run.bytes))
        if (e.pid == ::getpid()) mine.push_back(e);
    return mine;
}

TEST(LiveLsof, FindsThisProcessesLoopbackConnections) {
    // Each trio is built in this order: the client needs the listener's port, and accept4() needs
    // a waiting client. The backlog of 8 lets the blocking connect finish before anything accepts.
    Fd server4(listener(AF_INET, 8));
    Fd client4(connectTo(AF_INET, portOf(server4.fd), true));
    Fd accepted4(::accept4(server4.fd, nullptr, nullptr, SOCK_CLOEXEC));
    Fd server6(listener(AF_INET6, 8));
    Fd client6(connectTo(AF_INET6, portOf(server6.fd), true));
    Fd accepted6(::accept4(server6.fd, nullptr, nullptr, SOCK_CLOEXEC));
    // A listener that never accepts, with no room in its queue: the second client's handshake stays open.
    Fd full(listener(AF_INET, 0));
    // Linux still admits one connection with a backlog of 0, so this client takes the only place.
    // The pause after it lets its handshake finish before the next client tries.
    Fd queued(connectTo(AF_INET, portOf(full.fd), false));
    ::usleep(20'000);
    Fd opening(connectTo(AF_INET, portOf(full.fd), false));

    // Taken while all the descriptors above are open; they close only when the test returns.
    const std::vector<ConnectionSnapshot::Entry> mine = liveConnections();
    // True if one entry matches both addresses, the state and this process's name. The pid has
    // already been checked by liveConnections().
    auto has = [&](const QString& local, const QString& remote, const QString& state) {
        for (const auto& e : mine)
            if (e.local == local && e.endpoint == remote && e.state == state && e.process == self()) return true;
        return false;
    };
    const QString s4 = QString::number(portOf(server4.fd)), c4 = QString::number(portOf(client4.fd));
    const QString s6 = QString::number(portOf(server6.fd)), c6 = QString::number(portOf(client6.fd));
    // Both ends belong to this process, so each connection shows up twice, with local and remote
    // swapped.
    EXPECT_TRUE(has("127.0.0.1:" + c4, "127.0.0.1:" + s4, "ESTABLISHED"));
    EXPECT_TRUE(has("127.0.0.1:" + s4, "127.0.0.1:" + c4, "ESTABLISHED"));
    EXPECT_TRUE(has("[::1]:" + c6, "[::1]:" + s6, "ESTABLISHED"));
    EXPECT_TRUE(has("[::1]:" + s6, "[::1]:" + c6, "ESTABLISHED"));
    EXPECT_TRUE(has("127.0.0.1:" + QString::number(portOf(opening.fd)), "127.0.0.1:" + QString::number(portOf(full.fd)),
                    "SYN_SENT"));
    for (const auto& e : mine) EXPECT_NE(e.endpoint, "*:" + s4) << "listening sockets are not listed";
}

TEST(LiveLsof, NetworkTabAsTheShellBuildsItReadsOnAWorker) {
    Fd server(listener(AF_INET, 8));
    Fd client(connectTo(AF_INET, portOf(server.fd), true));
    Fd accepted(::accept4(server.fd, nullptr, nullptr, SOCK_CLOEXEC));
    // The shell's own backend, reading through the patient runner.
    ConnectionsView::Backend backend = ConnectionsView::Backend::standard();
    // Only the read is replaced, the rest of the backend stays as standard() made it. A failed run
    // gives nullopt, which keeps it distinct from a good run that found no connections.
    backend.read = []() -> std::optional<std::vector<ConnectionSnapshot::Entry>> {
        const OpenFileQuery::Result run = patient().run(ConnectionSnapshot::arguments());
        if (!run.ok()) return std::nullopt;
        return ConnectionSnapshot::parse(run.bytes);
    };
    ConnectionsView view(backend);
    // The order matters: refresh() starts the read, the wait lets the worker finish, and
    // processEvents() delivers what is queued for this thread. Checking the view earlier could see
    // it before the result arrived.
    view.refresh();
    waitForBackgroundTasks();
    QCoreApplication::processEvents();
    ASSERT_FALSE(view.error());
    ASSERT_TRUE(view.lastRefresh());
    const QString local = "127.0.0.1:" + QString::number(portOf(client.fd));
    EXPECT_TRUE(std::any_of(view.entries().begin(), view.entries().end(), [&](const auto& e) {
        return e.pid == ::getpid() && e.local == local && e.state == "ESTABLISHED";
    }));
}

TEST(LiveLsof, FileHoldersWithTheirAccessModes) {
    test::TempDir dir;
    const QString path = dir.file("held file.txt");
    { QFile f(path); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("x"); }
    const QByteArray native = QFile::encodeName(path);
    // One descriptor per access mode on the same path, so that the three entries differ in nothing
    // but their access.
    Fd reading(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    Fd writing(::open(native.constData(), O_WRONLY | O_CLOEXEC));
    Fd both(::open(native.constData(), O_RDWR | O_CLOEXEC));

    const FileHolders::Result result = FileHolders::read(path, patient());
    ASSERT_TRUE(result.ok());
    std::vector<FileHolders::Entry> mine;
    for (const auto& e : result.entries)
        if (e.pid == ::getpid()) mine.push_back(e);
    // Compared as a whole list, so the order counts too: with name, pid and path equal, entries
    // sort by access text, "Read" before "Read/write" before "Write".
    EXPECT_EQ(mine, (std::vector<FileHolders::Entry>{{self(), ::getpid(), path, "Read"},
                                                    {self(), ::getpid(), path, "Read/write"},
                                                    {self(), ::getpid(), path, "Write"}}));
}

TEST(LiveLsof, UnheldFileIsAnEmptySuccess) {
    test::TempDir dir;
    const QString path = dir.file("quiet");
    { QFile f(path); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    // The file was closed at the end of the block above, so lsof matches nothing. It exits with 1
    // in that case, which the runner must not take for an error.
    const FileHolders::Result result = FileHolders::read(path, patient());
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.entries.empty());
}

TEST(LiveLsof, FolderListsItselfAndDirectEntriesOnly) {
    test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("inner"));
    const QString top = dir.file("top.txt"), deep = dir.file("inner/deep.txt");
    // Each QFile closes at the end of its pass, so the descriptors opened below are the ones left
    // holding the files.
    for (const QString& p : {top, deep}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Fd topFd(::open(QFile::encodeName(top).constData(), O_RDONLY | O_CLOEXEC));
    Fd deepFd(::open(QFile::encodeName(deep).constData(), O_RDONLY | O_CLOEXEC));
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start("sleep", {"30"});
    // Once the child has started, it is already in its working folder, so lsof can find it there.
    ASSERT_TRUE(child.waitForStarted());
    // Saved now because QProcess no longer reports the pid after the child has ended.
    const qint64 childPid = child.processId();

    const FileHolders::Result result = FileHolders::read(dir.path(), patient());
    // The child has to live until the read is over, as its working folder is what the read looks
    // for. It is ended before the assertions, so a failing one does not leave it to its 30
    // seconds.
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(result.ok());
    bool sawTop = false, sawCwd = false;
    for (const auto& e : result.entries) {
        // deep.txt is held open by this process, yet it lies one level too low to be listed.
        EXPECT_NE(e.path, deep);
        EXPECT_NE(e.process, "lsof") << "lsof runs from / and never holds the folder";
        if (e.pid == ::getpid() && e.path == top && e.access == "Read") sawTop = true;
        // A working folder is reported under the inspected folder's own path, not as an entry
        // inside it.
        if (e.pid == childPid && e.process == "sleep" && e.path == dir.path()) sawCwd = true;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawCwd);
}

TEST(LiveLsof, VanishedItemFails) {
    test::TempDir dir;
    // FileHolders::read() looks at the item itself and reports `status`. The second check calls
    // the runner directly, without that look, to reach lsof's own error.
    EXPECT_EQ(FileHolders::read(dir.file("gone"), patient()).failure, FileHolders::Failure::status);
    // Gone between the look and the run: lsof says so on its standard error and exits with 1.
    EXPECT_EQ(patient().run(FileHolders::fileArguments(dir.file("gone"))).failure,
              OpenFileQuery::Failure::badExit);
}

TEST(LiveLsof, UnreadableFolderFailsBeforeLsofRuns) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may list every folder";
    test::TempDir dir;
    const QString locked = dir.file("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Write permission alone does not allow listing the folder.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(FileHolders::read(locked).failure, FileHolders::Failure::noPermission);
    // Restores the owner's access so that the temporary folder can be listed and removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace kv
