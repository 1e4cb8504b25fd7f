#include "shell/ReopenChannel.h"

#include "support/ManualClock.h"
#include "support/SocketDir.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// A socket address for `address` (a path, or an abstract name with its leading NUL).
socklen_t fill(const QByteArray& address, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    ::memcpy(addr.sun_path, address.constData(), size_t(address.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + address.size() + (address.startsWith('\0') ? 0 : 1));
}

// A connection of the test's own, made without waiting.
int connectTo(const QByteArray& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr;
    const socklen_t len = fill(address, addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `bytes` from a separate connection, then closes its end.
void sendRaw(const QByteArray& address, const QByteArray& bytes) {
    const int fd = connectTo(address);
    ASSERT_GE(fd, 0);
    if (!bytes.isEmpty()) ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    ::close(fd);
}

// A reopen request from another thread, while this one runs the channel's event loop.
bool reopenFromAnotherThread(const QByteArray& address, int timeoutMs = 10000) {
    std::future<bool> answer = std::async(std::launch::async, [=] { return ReopenChannel::sendReopen(address, timeoutMs); });
    (void)QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          timeoutMs + 5000);
    return answer.get();
}

// Whether the peer closed `fd` (read gives end of file or a reset).
bool closedByPeer(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(ReopenChannel, SocketIsNamedAfterTheDataFolderAndFitsAnyRuntimeFolder) {
    const QString a = ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/.local/share/Kestravine"));
    const QString b = ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/tmp/demo/Kestravine"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1/kestravine-")));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/.local/share/Kestravine")));
    // A path that fits is used as it is; a longer one becomes an abstract name, distinct per path.
    EXPECT_EQ(ReopenChannel::address(a), QFile::encodeName(a));
    const QString deep = QString(QStringLiteral("/x")).repeated(60);
    const QByteArray longA = ReopenChannel::address(ReopenChannel::socketPath(deep, QStringLiteral("/a")));
    const QByteArray longB = ReopenChannel::address(ReopenChannel::socketPath(deep, QStringLiteral("/b")));
    EXPECT_TRUE(longA.startsWith('\0'));
    EXPECT_LT(longA.size(), 108);
    EXPECT_NE(longA, longB);
    EXPECT_EQ(ReopenChannel::address(QString(107, u'p')).size(), 107);
    EXPECT_TRUE(ReopenChannel::address(QString(108, u'p')).startsWith('\0'));
}

TEST(ReopenChannel, OnlyTheExactRequestReopensAtAShortOrALongPath) {
    TempDir dir;
    const QString longFolder = dir.path() + QStringLiteral("/") + QString(120, u'd');
    ASSERT_TRUE(QDir().mkpath(longFolder));
    for (const QString& path : {dir.file(QStringLiteral("reopen.sock")), longFolder + QStringLiteral("/reopen.sock")}) {
        SCOPED_TRACE(path.size());
        const QByteArray address = ReopenChannel::address(path);
        EXPECT_FALSE(ReopenChannel::sendReopen(address, 200)); // nobody listens yet

        int reopened = 0;
        {
            ReopenChannel channel;
            channel.onReopen = [&] { ++reopened; };
            ASSERT_TRUE(channel.listen(address));
            if (!address.startsWith('\0'))
                EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

            EXPECT_TRUE(reopenFromAnotherThread(address));
            EXPECT_EQ(reopened, 1);

            // Anything but the word, and anything over the cap, is dropped.
            for (const QByteArray& bytes : {QByteArray("reopen!"), QByteArray("REOPEN"), QByteArray(""),
                                            QByteArray("reopen") + QByteArray(64, ' '), QByteArray(4096, 'r')})
                sendRaw(address, bytes);
            EXPECT_TRUE(reopenFromAnotherThread(address)); // a last good one: everything before was handled
            QCoreApplication::processEvents();
            EXPECT_EQ(reopened, 2);
        }
        // The channel's socket file goes with it.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(ReopenChannel::sendReopen(address, 200));
    }
}

TEST(ReopenChannel, ReplacesASocketLeftByADeadInstanceButNotALiveOne) {
    SocketDir dir; // a socket file's path must fit its address however deep the checkout lies
    const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("reopen.sock")));
    {
        // A bound socket file that nobody listens at any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), fill(path, addr)), 0);
        ::close(fd);
    }
    ReopenChannel first;
    EXPECT_TRUE(first.listen(path));
    ReopenChannel second;
    EXPECT_FALSE(second.listen(path));
    // Nor is a live one in the abstract namespace taken over.
    const QByteArray abstract = ReopenChannel::address(dir.path() + QString(120, u'/') + QStringLiteral("x.sock"));
    ReopenChannel third, fourth;
    EXPECT_TRUE(third.listen(abstract));
    EXPECT_FALSE(fourth.listen(abstract));
}

TEST(ReopenChannel, IdleConnectionsAreDroppedAfterASecondAndFewAreHeldAtOnce) {
    SocketDir dir; // a socket file's path must fit its address however deep the checkout lies
    const QByteArray address = QFile::encodeName(dir.file(QStringLiteral("reopen.sock")));
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ReopenChannel channel(scheduler);
    int reopened = 0;
    channel.onReopen = [&] { ++reopened; };
    ASSERT_TRUE(channel.listen(address));

    // More peers than the channel holds: the rest wait in the listener's backlog, or are refused
    // once that is full.
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        if (const int fd = connectTo(address); fd >= 0) idle.push_back(fd);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(idle.size(), size_t(ReopenChannel::kMaxConnections));
    EXPECT_LE(idle.size(), size_t(ReopenChannel::kMaxConnections + ReopenChannel::kBacklog + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel.connectionCount() == ReopenChannel::kMaxConnections; }, 10000));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(channel.connectionCount(), ReopenChannel::kMaxConnections);

    // Just before the second nothing is dropped; at it, the held ones go and waiting ones take their place.
    scheduler.advance(ReopenChannel::kIdleLimit - Micros(1));
    EXPECT_FALSE(closedByPeer(idle.front()));
    scheduler.advance(Micros(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedByPeer(idle.front()); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel.connectionCount() == ReopenChannel::kMaxConnections; }, 10000));

    // Within a few more seconds every idle peer has been dropped, and a real request is answered.
    for (int round = 0; round < 10; ++round) {
        scheduler.advance(ReopenChannel::kIdleLimit);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    for (const int fd : idle) {
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }
    EXPECT_EQ(channel.connectionCount(), 0);
    EXPECT_TRUE(reopenFromAnotherThread(address));
    EXPECT_EQ(reopened, 1);
}

TEST(ReopenChannel, RequestFromAnotherUserIsRefusedAndNoLaunchTalksToAnotherUsersListener) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send from another user";
    // A folder the other user can reach (the build folder's temporary root is owner-only).
    QTemporaryDir dir(QStringLiteral("/tmp/kv-reopen-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/reopen.sock"));
    ReopenChannel channel;
    int reopened = 0;
    channel.onReopen = [&] { ++reopened; };
    ASSERT_TRUE(channel.listen(path));
    // Open the way on the file system, so that only the peer check stands between.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(path.constData(), 0777);
    const QByteArray squatted = ReopenChannel::address(QStringLiteral("/") + QString(200, u's'));

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), fill(path, addr)) != 0) ::_exit(3);
        // The listener may refuse the connection before the words are out; that is no failure here.
        (void)::send(fd, "reopen", 6, MSG_NOSIGNAL);
        ::close(fd);
        // Then it takes an abstract name first and waits there.
        const int squat = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(squat, reinterpret_cast<sockaddr*>(&addr), fill(squatted, addr)) != 0 || ::listen(squat, 4) != 0)
            ::_exit(5);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // The other user's words, sent first, were not heard; the same words from this user are.
    EXPECT_TRUE(reopenFromAnotherThread(path));
    EXPECT_EQ(reopened, 1);
    // A launch does not hand its request to a listener of another user.
    int childStatus = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int fd = connectTo(squatted);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }, 10000)) << "the other user's process ended with status "
               << (::waitpid(child, &childStatus, WNOHANG) == child ? childStatus : -1);
    EXPECT_FALSE(ReopenChannel::sendReopen(squatted, 2000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST(ReopenChannel, PeerCheckComparesTheUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(peerIsCurrentUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerIsCurrentUser(-1));
    // A peer of another user can only be made by switching users; as root the test could, but a
    // socket that is not a local one already fails the check.
    const int inet = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_FALSE(peerIsCurrentUser(inet));
    ::close(inet);
}

} // namespace

namespace {

// A request to an instance that took the connection but does not answer (it is busy starting) asks
// whether to go on waiting from the first tenth of a second, not only once the time given is up.
TEST(ReopenChannel, AnUnansweredRequestAsksWhetherToWaitFromTheStart) {
    SocketDir dir;
    const QByteArray address = ReopenChannel::address(dir.file(QStringLiteral("busy.sock")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr;
    const socklen_t len = fill(address, addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // never accepted: the kernel holds the connection

    int asked = 0;
    EXPECT_FALSE(ReopenChannel::sendReopen(address, 600000, [&asked] { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
    ::close(listener);
}

} // namespace
