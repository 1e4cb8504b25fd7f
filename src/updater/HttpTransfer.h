#pragma once
// One GET over HTTPS by the updater's rules: only https is sent, the answer must be a 200 from the
// very URL asked (a redirect is refused, its target never contacted), the body is capped, and the
// idle and total time limits run through the Scheduler.
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kv {

class HttpTransfer final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        Micros idle;                 // longest wait for the headers or the next piece of the body
        std::optional<Micros> total; // longest the whole transfer may take
        qint64 maxBytes;             // a body announced or received longer than this is refused
    };

    enum class End {
        done,            // a complete 200 body from the URL asked
        refused,         // not https, not a 200, another URL, or too long
        timedOut,        // a time limit passed
        transportFailed, // the network's own error, or a body shorter than announced
        sinkFailed,      // onData said no
    };
    struct Result {
        End end = End::done;
        QNetworkReply::NetworkError code = QNetworkReply::NoError;
        QString message;
    };

    // Each piece of the body as it arrives; returning false ends the transfer with sinkFailed.
    std::function<bool(const QByteArray&)> onData;
    // After each piece: bytes so far and the announced length (0 when none was announced).
    std::function<void(qint64 received, qint64 expected)> onProgress;
    // The one ending, on the main thread; never called after cancel().
    std::function<void(const Result&)> onEnd;

    HttpTransfer(Clock& clock, Scheduler& scheduler, Limits limits, QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Sends the request through `access`. A URL that is not https ends as refused, without any
    // connection, once control returns to the event loop.
    void start(QNetworkAccessManager& access, const QNetworkRequest& request);
    // Ends the transfer without calling onEnd: the reply is forgotten first, then aborted.
    void cancel();

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void touch();
    void checkIdle();
    bool headersAccepted();
    void finish(Result result);
    void dropReply();

    Clock& clock_;
    Limits limits_;
    QUrl url_;
    QPointer<QNetworkReply> reply_;
    ScopedTimer idleTimer_;
    ScopedTimer totalTimer_;
    Uptime lastActivity_{};
    bool headersSeen_ = false;
    bool ended_ = false;
    qint64 received_ = 0;
    qint64 expected_ = 0;
};

} // namespace kv
