#include "shell/ReopenChannel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace kv {

QString ReopenChannel::socketPath(const QString& runtimeFolder, const QString& dataFolder) {
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha256);
    return runtimeFolder + QStringLiteral("/kestravine-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".sock");
}

bool ReopenChannel::sendReopen(const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool peerIsCurrentUser(qintptr socketDescriptor) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

ReopenChannel::ReopenChannel(QObject* parent) : QObject(parent) {}

ReopenChannel::~ReopenChannel() = default;

bool ReopenChannel::listen(const QString& path) {
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Listening with access options replaces whatever file is at the path, so first make sure
    // no live instance answers there; a socket file left by one that died can go.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) return false;
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return false;
    connect(server_, &QLocalServer::newConnection, this, &ReopenChannel::accept);
    return true;
}

void ReopenChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsCurrentUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kMaxRequest + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
            socket->setProperty("finished", true);
            read(socket);
        });
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void ReopenChannel::read(QLocalSocket* socket) {
    // The request is whatever the peer sent before closing its end; more than the cap ends the talk.
    QByteArray got = socket->property("request").toByteArray();
    got += socket->read(kMaxRequest + 1 - got.size());
    if (got.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("request", got);
    if (!socket->property("finished").toBool() || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    if (got == kRequest && onReopen) onReopen();
}

} // namespace kv
