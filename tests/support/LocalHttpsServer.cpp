/*
 * Serves scripted replies over TLS on a loopback port, including stalled, cut and reset ones. Each
 * accepted socket gathers bytes until a request head is complete; the request is then recorded,
 * its path looked up in the routes, and the reply written. Sockets left waiting stay in held_,
 * where sendToHeld can reach them, until they disconnect.
 */
#include "support/LocalHttpsServer.h"

#include "support/TestCertificates.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

#include <sys/socket.h>

namespace kv::test {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

// Names match in any case, the first match wins, and an absent header gives an empty value.
QByteArray LocalHttpsServer::Request::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

LocalHttpsServer::LocalHttpsServer(std::optional<QSslCertificate> certificate, QObject* parent) : QObject(parent) {
    const TestCertificates& certs = TestCertificates::get();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // A certificate passed in is still paired with serverKey, so it must have been made for that
    // key.
    tls.setLocalCertificate(certificate.value_or(certs.localServer));
    tls.setPrivateKey(certs.serverKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &LocalHttpsServer::accept);
    // Port 0 lets the system pick a free port, which url() then puts into its addresses.
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

LocalHttpsServer::~LocalHttpsServer() {
    // Disconnecting first matters: abort() can emit disconnected at once, and that handler would
    // remove the socket from open_ during this loop.
    for (QSslSocket* s : std::as_const(open_)) {
        s->disconnect(this);
        s->abort();
    }
}

QUrl LocalHttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

bool LocalHttpsServer::wasAsked(const QString& path) const {
    for (const Request& r : requests_)
        if (r.path == path.toUtf8()) return true;
    return false;
}

void LocalHttpsServer::accept() {
    while (server_.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
        if (!socket) continue;
        ++accepted_;
        open_.insert(socket);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            open_.remove(socket);
            held_.remove(socket);
            pending_.remove(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0) onReadable(socket);
    }
}

void LocalHttpsServer::onReadable(QSslSocket* socket) {
    // A head may come in several pieces, so each socket has its own buffer until the blank line
    // arrives.
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splits at the first colon only, so a value may hold colons; lines with no name before
        // the colon are skipped.
        if (colon > 0) request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    requests_.append(request);
    const auto it = routes_.constFind(request.path);
    Route notFound;
    notFound.status = 404;
    notFound.body = "not found";
    respond(socket, it != routes_.constEnd() ? *it : notFound);
}

void LocalHttpsServer::respond(QSslSocket* socket, const Route& r) {
    if (r.stall) {
        held_.insert(socket);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
    // With neither framing header, the client learns where the body ends only from the connection
    // closing.
    if (r.framing == Route::Framing::length) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    if (r.framing == Route::Framing::chunked) head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";

    QByteArray body;
    if (r.framing == Route::Framing::chunked) {
        // A chunk size of 0 sends the body as one chunk. With size 4, a 10-byte body goes out as
        // chunks of 4, 4 and 2, each led by its length in hex.
        const qsizetype step = r.chunkSize > 0 ? r.chunkSize : std::max<qsizetype>(r.body.size(), 1);
        for (qsizetype at = 0; at < r.body.size(); at += step) {
            const QByteArray piece = r.body.mid(at, step);
            body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        body += "0\r\n\r\n";
    } else {
        body = r.body;
    }
    // The head keeps the full length: a 100-byte body cut after 40 still announces 100, so the
    // client sees it end early.
    if (r.cutAfter) body = r.body.left(*r.cutAfter); // a cut body is sent raw, whatever the framing
    socket->write(head + body);
    if (!r.cutAfter) {
        socket->disconnectFromHost(); // flushes what was written first
        return;
    }
    switch (r.afterCut) {
    case Route::AfterCut::close: socket->disconnectFromHost(); break;
    case Route::AfterCut::hold: held_.insert(socket); break;
    case Route::AfterCut::reset: reset(socket); break;
    }
}

void LocalHttpsServer::reset(QSslSocket* socket) {
    // Sends what was written, then closes with a reset (linger 0) instead of an orderly close.
    const auto slam = [socket] {
        // Linger on with a timeout of zero makes the close discard unsent data and send a reset,
        // so it must wait until the socket's buffers are empty.
        struct linger off {1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
        socket->abort();
    };
    socket->flush();
    // Both counts matter: bytesToWrite covers data not yet encrypted, the other encrypted data not
    // yet handed to the system.
    if (socket->encryptedBytesToWrite() == 0 && socket->bytesToWrite() == 0) {
        slam();
        return;
    }
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [socket, slam] {
        if (socket->encryptedBytesToWrite() == 0 && socket->bytesToWrite() == 0) slam();
    });
}

// Reaches stalled sockets and those held after a cut; the bytes go out as given, with no head or
// framing added.
void LocalHttpsServer::sendToHeld(const QByteArray& bytes) {
    for (QSslSocket* s : std::as_const(held_)) {
        s->write(bytes);
        s->flush();
    }
}

} // namespace kv::test
