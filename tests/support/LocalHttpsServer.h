#pragma once
// An HTTPS server on 127.0.0.1 for tests, answering GET requests from scripted routes: any status and
// headers, a body sent with a length, until the connection closes, or chunked, cut after some bytes
// (closed, reset or held open), or no answer at all. Every request is recorded.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QUrl>

#include <optional>
#include <utility>

class QSslSocket;

namespace kv::test {

class LocalHttpsServer final : public QObject {
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Route {
        int status = 200;
        QList<Header> headers;
        QByteArray body;
        // How the body's end is told: Content-Length, the connection closing, or chunked coding.
        enum class Framing { length, close, chunked } framing = Framing::length;
        // Chunked coding: bytes per chunk (0: the whole body in one chunk).
        qsizetype chunkSize = 0;
        // Only this many bytes of the body are sent; then `afterCut` happens.
        std::optional<qsizetype> cutAfter;
        enum class AfterCut { close, reset, hold } afterCut = AfterCut::close;
        // No answer at all: the request is read and the connection held open.
        bool stall = false;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QList<Header> headers;
        // The value of a header (name compared case-insensitively); empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    // Serves with `certificate` (default: the test certificate for 127.0.0.1) on a free port.
    explicit LocalHttpsServer(std::optional<QSslCertificate> certificate = std::nullopt, QObject* parent = nullptr);
    ~LocalHttpsServer() override;

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // https://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    void route(const QString& path, Route r) { routes_[path.toUtf8()] = std::move(r); }
    // A 200 with `body` and its length.
    void serve(const QString& path, const QByteArray& body) {
        Route r;
        r.body = body;
        route(path, std::move(r));
    }

    const QList<Request>& requests() const { return requests_; }
    bool wasAsked(const QString& path) const;
    // Connections accepted (after the TLS handshake) and still open.
    int openConnections() const { return int(open_.size()); }
    int acceptedConnections() const { return accepted_; }
    // Writes raw bytes to every connection a route holds open.
    void sendToHeld(const QByteArray& bytes);

private:
    void accept();
    void onReadable(QSslSocket* socket);
    void respond(QSslSocket* socket, const Route& r);
    void reset(QSslSocket* socket);

    QSslServer server_;
    QMap<QByteArray, Route> routes_;
    QList<Request> requests_;
    QMap<QSslSocket*, QByteArray> pending_;
    QSet<QSslSocket*> open_;
    QSet<QSslSocket*> held_;
    int accepted_ = 0;
};

} // namespace kv::test
