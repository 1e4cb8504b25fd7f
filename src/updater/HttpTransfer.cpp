/*
 * Carries one GET from start() to a single ending. Reply signals and two timers lead into
 * finish(), where ended_ lets only the first ending through and cancel() stops everything else
 * before onEnd runs. The headers are judged once, by whichever reply handler comes first, and no
 * body byte reaches onData before they pass. Nothing sets ended_ back, so an object serves one
 * transfer.
 */
#include "updater/HttpTransfer.h"

#include <QNetworkAccessManager>

namespace kv {

HttpTransfer::HttpTransfer(Clock& clock, Scheduler& scheduler, Limits limits, QObject* parent)
    : QObject(parent), clock_(clock), limits_(limits),
      idleTimer_(&scheduler), totalTimer_(&scheduler) {}

HttpTransfer::~HttpTransfer() { cancel(); }

void HttpTransfer::start(QNetworkAccessManager& access, const QNetworkRequest& request) {
    url_ = request.url();
    if (limits_.total) totalTimer_.after(*limits_.total, [this] {
        finish({End::timedOut, QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")});
    }, this);
    touch();
    idleTimer_.after(limits_.idle, [this] { checkIdle(); }, this);
    if (!url_.isValid() || url_.scheme() != QLatin1String("https") || url_.host().isEmpty()) {
        // Queued so that onEnd cannot run inside start(); a cancel() before then sets ended_, and
        // finish() does nothing.
        QMetaObject::invokeMethod(this, [this] { finish({End::refused, QNetworkReply::NoError, {}}); },
                                  Qt::QueuedConnection);
        return;
    }
    QNetworkReply* r = access.get(request);
    reply_ = r;
    connect(r, &QNetworkReply::metaDataChanged, this, [this, r] { if (r == reply_) onHeaders(); });
    connect(r, &QNetworkReply::readyRead, this, [this, r] { if (r == reply_) onReadyRead(); });
    connect(r, &QNetworkReply::finished, this, [this, r] { if (r == reply_) onFinished(); });
}

void HttpTransfer::cancel() {
    ended_ = true;
    idleTimer_.cancel();
    totalTimer_.cancel();
    dropReply();
}

void HttpTransfer::dropReply() {
    // abort() reports finished at once: the reply is forgotten and disconnected before it is aborted.
    // The abort is queued behind what the network thread has already posted to the reply (an error
    // status posts its own error right after the headers, and a second error is refused noisily).
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    if (!r) return;
    r->disconnect(this);
    QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    // Posted after the abort, so the reply still exists when the abort runs.
    r->deleteLater();
}

void HttpTransfer::touch() { lastActivity_ = clock_.uptime(); }

// Arriving data only moves lastActivity_; the timer is not restarted for each piece. With an idle
// limit of 30 s and the last piece at 20 s, the check at 30 s finds 10 s of quiet and waits
// another 20 s.
void HttpTransfer::checkIdle() {
    const Micros quiet = clock_.uptime() - lastActivity_;
    if (quiet >= limits_.idle) {
        finish({End::timedOut, QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")});
        return;
    }
    idleTimer_.after(limits_.idle - quiet, [this] { checkIdle(); }, this);
}

bool HttpTransfer::headersAccepted() {
    if (headersSeen_) return !ended_;
    headersSeen_ = true;
    touch();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200) {
        finish({End::refused, QNetworkReply::NoError, {}});
        return false;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        const qint64 announced = length.toLongLong();
        if (announced > limits_.maxBytes) {
            finish({End::refused, QNetworkReply::NoError, {}});
            return false;
        }
        // 0 stands for "no usable length" and switches off both length comparisons further down.
        expected_ = std::max<qint64>(announced, 0);
    }
    return !ended_;
}

void HttpTransfer::onHeaders() { headersAccepted(); }

void HttpTransfer::onReadyRead() {
    if (!headersAccepted()) return;
    const QByteArray piece = reply_->readAll();
    if (piece.isEmpty()) return;
    touch();
    received_ += piece.size();
    // Checked before the piece is handed on: with 10 bytes announced, pieces of 6 and 5 make 11,
    // so the second never reaches onData, though the first already has.
    if (received_ > limits_.maxBytes || (expected_ > 0 && received_ > expected_)) {
        finish({End::refused, QNetworkReply::NoError, {}});
        return;
    }
    if (onData && !onData(piece)) {
        finish({End::sinkFailed, QNetworkReply::NoError, {}});
        return;
    }
    // onData may have called cancel() itself; no progress is reported after that.
    if (ended_) return;
    if (onProgress) onProgress(received_, expected_);
}

void HttpTransfer::onFinished() {
    QNetworkReply* r = reply_;
    const bool http = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // The status is judged before the network error, so a 404 ends as refused and not as
    // transportFailed.
    if (http) {
        if (!headersAccepted()) return;
        // Bytes still buffered are drained first, or the length comparison below would count a
        // complete body as short.
        if (r->bytesAvailable() > 0) {
            onReadyRead();
            if (ended_) return;
        }
    }
    if (r->error() != QNetworkReply::NoError) {
        finish({End::transportFailed, r->error(), r->errorString()});
        return;
    }
    if (!http || r->url() != url_) {
        finish({End::refused, QNetworkReply::NoError, {}});
        return;
    }
    if (expected_ > 0 && received_ != expected_) {
        finish({End::transportFailed, QNetworkReply::RemoteHostClosedError,
                QStringLiteral("The connection closed before the whole body arrived.")});
        return;
    }
    finish({End::done, QNetworkReply::NoError, {}});
}

void HttpTransfer::finish(Result result) {
    if (ended_) return;
    cancel();
    // Taken out first: the owner may drop this transfer from inside its ending.
    auto end = std::move(onEnd);
    onEnd = nullptr;
    if (end) end(result);
}

} // namespace kv
