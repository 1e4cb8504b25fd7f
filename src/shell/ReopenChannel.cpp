#include "shell/ReopenChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv {

namespace {

// The socket address of `address`; false when it does not fit.
bool socketAddress(const QByteArray& address, sockaddr_un& addr, socklen_t& length) {
    addr = {};
    addr.sun_family = AF_UNIX;
    const bool abstract = address.startsWith('\0');
    // A path needs its terminating NUL; an abstract name is exactly its bytes.
    const qsizetype room = qsizetype(sizeof addr.sun_path) - (abstract ? 0 : 1);
    if (address.size() < 2 || address.size() > room || (!abstract && address.contains('\0'))) return false;
    std::memcpy(addr.sun_path, address.constData(), size_t(address.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + address.size() + (abstract ? 0 : 1));
    return true;
}

bool isAbstract(const QByteArray& address) { return address.startsWith('\0'); }

// Whether something listens at the socket file `addr` (a full backlog counts: it is alive).
bool answers(const sockaddr_un& addr, socklen_t length) {
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!probe) return false;
    return ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&addr), length) == 0 || errno == EAGAIN;
}

struct timeval asTimeval(qint64 ms) {
    ms = std::max<qint64>(ms, 1);
    return {time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
}

} // namespace

struct ReopenChannel::Connection {
    int fd = -1; // closed when the notifier is gone
    QSocketNotifier* notifier = nullptr;
    QByteArray request;
    ScopedTimer deadline;
};

QString ReopenChannel::socketPath(const QString& runtimeFolder, const QString& dataFolder) {
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha256);
    return runtimeFolder + QStringLiteral("/kestravine-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".sock");
}

QByteArray ReopenChannel::address(const QString& socketPath) {
    const QByteArray path = QFile::encodeName(socketPath);
    if (path.size() < qsizetype(sizeof(sockaddr_un::sun_path)) && !path.contains('\0')) return path;
    // Anyone may bind an abstract name, so the name only has to be unique; who listens and who
    // talks is checked on each connection.
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256);
    return QByteArray(1, '\0') + "kestravine-" + QByteArray::number(::geteuid()) + '-' + digest.toHex().left(32);
}

bool ReopenChannel::sendReopen(const QByteArray& address, int timeoutMs, const std::function<bool()>& keepWaiting) {
    sockaddr_un addr;
    socklen_t length = 0;
    if (!socketAddress(address, addr, length)) return false;
    const QDeadlineTimer deadline(timeoutMs);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    // A blocking connect waits for room in a busy listener's backlog, up to the send timeout.
    const timeval wait = asTimeval(timeoutMs);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) return false;
    if (!peerIsCurrentUser(fd.get())) return false;
    if (::send(fd.get(), kRequest.constData(), size_t(kRequest.size()), MSG_NOSIGNAL) != kRequest.size()) return false;
    ::shutdown(fd.get(), SHUT_WR);
    QByteArray answer;
    constexpr qint64 kSlice = 100;
    for (;;) {
        pollfd p{fd.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(keepWaiting ? kSlice : std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) {
            if (keepWaiting ? keepWaiting() : !deadline.hasExpired()) continue;
            return false;
        }
        char buffer[8];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return answer == kAnswer;
        answer.append(buffer, n);
        if (answer.size() > kAnswer.size()) return false;
    }
}

bool peerIsCurrentUser(qintptr socketDescriptor) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

ReopenChannel::ReopenChannel(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), acceptRetry_(&scheduler) {}

ReopenChannel::~ReopenChannel() {
    onReopen = nullptr;
    close();
}

void ReopenChannel::close() {
    acceptRetry_.cancel();
    for (const auto& c : connections_) {
        ::shutdown(c->fd, SHUT_RDWR);
        delete c->notifier; // closes the connection
    }
    connections_.clear();
    delete notifier_;
    notifier_ = nullptr;
    listener_.reset();
    if (!socketFile_.isEmpty()) {
        // Only the file this channel bound: a later instance may already have replaced it.
        struct stat st {};
        if (::lstat(socketFile_.constData(), &st) == 0 && st.st_ino == socketInode_) ::unlink(socketFile_.constData());
        socketFile_.clear();
    }
}

bool ReopenChannel::listen(const QByteArray& address) {
    sockaddr_un addr;
    socklen_t length = 0;
    if (isListening() || !socketAddress(address, addr, length)) return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    if (!isAbstract(address)) {
        // A socket file of ours that nobody answers at was left by an instance that died.
        if (answers(addr, length)) return false;
        struct stat st {};
        if (::lstat(address.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(address.constData());
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), length) != 0) return false;
    if (!isAbstract(address)) {
        struct stat st {};
        if (::chmod(address.constData(), 0600) != 0 || ::lstat(address.constData(), &st) != 0) {
            ::unlink(address.constData());
            return false;
        }
        socketFile_ = address;
        socketInode_ = st.st_ino;
    }
    if (::listen(fd.get(), kBacklog) != 0) {
        if (!socketFile_.isEmpty()) ::unlink(socketFile_.constData());
        socketFile_.clear();
        return false;
    }
    listener_ = std::move(fd);
    notifier_ = new QSocketNotifier(listener_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void ReopenChannel::updateAccepting() {
    if (notifier_) notifier_->setEnabled(connectionCount() < kMaxConnections && !acceptRetry_.isActive());
}

void ReopenChannel::acceptPending() {
    while (connectionCount() < kMaxConnections) {
        const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the connection waits in the backlog while accepting
                // pauses, rather than the loop spinning on it.
                acceptRetry_.after(kAcceptRetry, [this] {
                    updateAccepting();
                    acceptPending();
                });
            }
            break;
        }
        if (!peerIsCurrentUser(fd)) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QObject::destroyed, [fd] { ::close(fd); });
        Connection* raw = c.get();
        connect(c->notifier, &QSocketNotifier::activated, this, [this, raw] { read(raw); });
        c->deadline.setScheduler(&scheduler_);
        c->deadline.after(kIdleLimit, [this, raw] { end(raw); });
        connections_.push_back(std::move(c));
    }
    updateAccepting();
}

void ReopenChannel::read(Connection* c) {
    // The request is whatever the peer sent before closing its end; more than the cap ends the talk.
    char buffer[kMaxRequest + 1];
    const ssize_t n = ::recv(c->fd, buffer, size_t(kMaxRequest + 1 - c->request.size()), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n > 0) {
        c->request.append(buffer, n);
        if (c->request.size() > kMaxRequest) end(c);
        return;
    }
    if (n == 0 && c->request == kRequest) {
        // Showing the panel may turn the event loop: nothing of this connection may run meanwhile.
        c->notifier->setEnabled(false);
        c->deadline.cancel();
        if (onReopen) onReopen();
        // The channel may have been closed meanwhile (the application quits), with this connection.
        const bool held = std::any_of(connections_.cbegin(), connections_.cend(),
                                      [c](const auto& held) { return held.get() == c; });
        if (!held) return;
        ::send(c->fd, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    end(c);
}

void ReopenChannel::end(Connection* c) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->get() != c) continue;
        c->notifier->setEnabled(false);
        // The peer learns at once; the notifier may be the sender of the current call, so it goes,
        // and closes the socket, later.
        ::shutdown(c->fd, SHUT_RDWR);
        c->notifier->deleteLater();
        connections_.erase(it);
        break;
    }
    updateAccepting();
    if (notifier_ && notifier_->isEnabled()) acceptPending();
}

} // namespace kv
