#pragma once
// One running instance per history: a second launch asks the running one to show its main panel
// and leaves. The channel is a local socket named after the data folder: a file in the user's private
// runtime folder, or, when that path is too long for a socket address, a name in Linux's abstract
// socket namespace derived from it. Only a peer of the same user is heard (both ways: a launch
// talks only to a listener of its own user), only the exact word "reopen" in at most 16 bytes counts,
// and the listener answers "ok" once it has handled it.
//
// The listener holds few connections at once and drops one that has not finished its request within
// a second, so no peer can wear out the application's descriptors; running out of them (or of memory)
// pauses accepting for a moment and never ends the application.
#include "platform/Scheduler.h"
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;

namespace kv {

class ReopenChannel final : public QObject {
    Q_OBJECT
public:
    static inline const QByteArray kRequest = QByteArrayLiteral("reopen");
    static inline const QByteArray kAnswer = QByteArrayLiteral("ok");
    static constexpr qsizetype kMaxRequest = 16;
    static constexpr int kMaxConnections = 8;
    static constexpr int kBacklog = 8;
    static constexpr Micros kIdleLimit = Micros(1'000'000);
    static constexpr Micros kAcceptRetry = Micros(200'000);

    // The socket's path for a data folder, in `runtimeFolder`.
    static QString socketPath(const QString& runtimeFolder, const QString& dataFolder);
    // The socket address for a socket path: the path itself when it fits a socket address, else a
    // name in the abstract namespace (a leading NUL byte) made of the user and a digest of the path.
    static QByteArray address(const QString& socketPath);

    // Asks an instance listening at `address` to reopen. True when it answered that it did: the
    // caller then leaves. The answer is awaited for `timeoutMs`, or, when `keepWaiting` is given, for
    // as long as it (asked every tenth of a second from the start) says so, `timeoutMs` then bounding
    // only the wait for room in a busy listener's backlog; a connection the instance closes ends the
    // wait at once.
    static bool sendReopen(const QByteArray& address, int timeoutMs = 1000,
                           const std::function<bool()>& keepWaiting = {});

    explicit ReopenChannel(Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    ~ReopenChannel() override;

    // Listens at `address`. A socket file left there by an instance that died is replaced; one a live
    // instance answers at is not. False when it cannot listen.
    bool listen(const QByteArray& address);
    bool isListening() const { return bool(listener_); }
    // Stops listening and drops every connection held: a launch waiting here learns at once that
    // this instance will not answer (it is quitting).
    void close();
    // Connections held now.
    int connectionCount() const { return int(connections_.size()); }

    // Called on the main thread for each accepted request.
    std::function<void()> onReopen;

private:
    struct Connection;

    void acceptPending();
    void read(Connection* c);
    void end(Connection* c);
    void updateAccepting();

    Scheduler& scheduler_;
    UniqueFd listener_;
    QSocketNotifier* notifier_ = nullptr;
    std::list<std::unique_ptr<Connection>> connections_;
    ScopedTimer acceptRetry_; // pending while accepting pauses after a failure
    QByteArray socketFile_;   // the socket file this channel bound, removed when it goes
    ino_t socketInode_ = 0;
};

// Whether the peer of a connected local socket runs as the current user.
bool peerIsCurrentUser(qintptr socketDescriptor);

} // namespace kv
