#pragma once
// One running instance per history: a second launch asks the running one to show its main panel
// and leaves. The channel is a local socket in the user's runtime folder, named after the data
// folder (two instances writing one history would overwrite each other). Only a peer of the same
// user is heard, and only the exact word "reopen" in at most 16 bytes counts.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace kv {

class ReopenChannel final : public QObject {
    Q_OBJECT
public:
    static inline const QByteArray kRequest = QByteArrayLiteral("reopen");
    static constexpr qsizetype kMaxRequest = 16;

    // The socket's path for a data folder, in `runtimeFolder`.
    static QString socketPath(const QString& runtimeFolder, const QString& dataFolder);

    // Asks an instance listening at `path` to reopen. True when one took the request: the caller
    // then leaves.
    static bool sendReopen(const QString& path, int timeoutMs = 1000);

    explicit ReopenChannel(QObject* parent = nullptr);
    ~ReopenChannel() override;

    // Listens at `path`, replacing a socket file no instance answers at. False when it cannot listen.
    bool listen(const QString& path);

    // Called on the main thread for each accepted request.
    std::function<void()> onReopen;

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};

// Whether the peer of a connected local socket runs as the current user.
bool peerIsCurrentUser(qintptr socketDescriptor);

} // namespace kv
