#include "shell/ReopenChannel.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Sends `bytes` from a separate connection, then closes it.
void sendRaw(const QString& path, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
}

TEST(ReopenChannel, SocketIsNamedAfterTheDataFolder) {
    const QString a = ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/.local/share/Kestravine"));
    const QString b = ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/tmp/demo/Kestravine"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1/kestravine-")));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ReopenChannel::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/.local/share/Kestravine")));
}

TEST(ReopenChannel, OnlyTheExactRequestReopens) {
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/reopen.sock");
    EXPECT_FALSE(ReopenChannel::sendReopen(path, 200)); // nobody listens yet

    ReopenChannel channel;
    int reopened = 0;
    channel.onReopen = [&] { ++reopened; };
    ASSERT_TRUE(channel.listen(path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    EXPECT_TRUE(ReopenChannel::sendReopen(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 1; }, 5000));

    // Anything but the word, and anything over the cap, is dropped.
    for (const QByteArray& bytes : {QByteArray("reopen!"), QByteArray("REOPEN"), QByteArray(""),
                                    QByteArray("reopen") + QByteArray(64, ' '), QByteArray(4096, 'r')})
        sendRaw(path, bytes);
    EXPECT_TRUE(ReopenChannel::sendReopen(path)); // a last good one shows everything before was handled
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened >= 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 2);
}

TEST(ReopenChannel, ReplacesASocketLeftByADeadInstanceButNotALiveOne) {
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/reopen.sock");
    {
        // A bound socket file that nobody listens at any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        ::memcpy(addr.sun_path, name.constData(), name.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ReopenChannel first;
    EXPECT_TRUE(first.listen(path));
    ReopenChannel second;
    EXPECT_FALSE(second.listen(path));
}

TEST(ReopenChannel, RequestFromAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send from another user";
    // A folder the other user can reach (the build folder's temporary root is owner-only).
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kv-reopen-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/reopen.sock");
    ReopenChannel channel;
    int reopened = 0;
    channel.onReopen = [&] { ++reopened; };
    ASSERT_TRUE(channel.listen(path));
    // Open the way on the file system, so that only the peer check stands between.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0777);

    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        ::memcpy(addr.sun_path, name.constData(), name.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        if (::write(fd, "reopen", 6) != 6) ::_exit(4);
        ::close(fd);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // The connection is made and written before the loop runs; the child leaves at once.
    while (::waitpid(child, &status, WNOHANG) == 0) QTest::qWait(5);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The same words from this user are heard; the other user's, sent first, were not.
    EXPECT_TRUE(ReopenChannel::sendReopen(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened >= 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 1);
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
