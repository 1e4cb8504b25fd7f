// The manifest and checksum fetch, the release archive's download and its cancel.
#include "updater/DownloadFile.h"
#include "updater/HttpTransfer.h"
#include "updater/UpdateManager.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUuid>

#include <algorithm>

namespace kv {

namespace {

UpdateFailure failureOf(const HttpTransfer::Result& r, const QString& sinkError) {
    switch (r.end) {
    case HttpTransfer::End::refused: return UpdateError::unavailable();
    case HttpTransfer::End::sinkFailed: return FileSystemError{sinkError};
    case HttpTransfer::End::timedOut:
    case HttpTransfer::End::transportFailed:
    case HttpTransfer::End::done: break;
    }
    return TransportError{r.code, r.message};
}

} // namespace

QNetworkRequest UpdateManager::request(const QUrl& url) const {
    QNetworkRequest req(url);
    // Nothing cached, no cookies sent or kept, no credentials reused, no redirect followed.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (options_.caCertificates) tls.setCaCertificates(*options_.caCertificates);
    req.setSslConfiguration(tls);
    return req;
}

QNetworkAccessManager& UpdateManager::fetchAccess() {
    if (!fetchAccess_) fetchAccess_ = new QNetworkAccessManager(this);
    return *fetchAccess_;
}

void UpdateManager::fetchUpdateData(const QUrl& url, std::function<void(FetchResult)> done) {
    auto* transfer = new HttpTransfer(clock_, scheduler_, {kFetchIdleLimit, kFetchTotalLimit, kFetchMaxBytes}, this);
    auto body = std::make_shared<QByteArray>();
    transfer->onData = [body](const QByteArray& piece) {
        body->append(piece);
        return true;
    };
    transfer->onEnd = [transfer, body, done = std::move(done)](const HttpTransfer::Result& r) {
        transfer->deleteLater();
        if (!done) return;
        if (r.end == HttpTransfer::End::done) done(*body);
        else done(failureOf(r, {}));
    };
    transfer->start(fetchAccess(), request(url));
}

void UpdateManager::downloadFile(const QUrl& url, const QString& folder, std::function<void(DownloadResult)> done) {
    // A download still running ends for its own caller; the state stays with the installation.
    if (auto earlier = dropDownload()) earlier(CancellationError{});
    auto file = std::make_unique<DownloadFile>();
    const QString name = QStringLiteral("Kestravine-DL-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                         + QStringLiteral(".tar.xz");
    if (!file->create(folder, name)) {
        if (done) done(FileSystemError{file->errorString()});
        return;
    }
    // A fresh access manager per download: nothing shared with the fetches or an earlier download.
    auto* transfer = new HttpTransfer(clock_, scheduler_,
                                      {kDownloadIdleLimit, kDownloadTotalLimit, options_.maxDownloadBytes}, this);
    auto* access = new QNetworkAccessManager(transfer);
    DownloadFile* sink = file.get();
    transfer->onData = [sink](const QByteArray& piece) { return sink->write(piece); };
    transfer->onProgress = [this, transfer](qint64 written, qint64 expected) {
        onDownloadProgress(transfer, written, expected);
    };
    transfer->onEnd = [this, transfer, sink](const HttpTransfer::Result& r) {
        if (transfer != downloadTransfer_) return;
        if (r.end != HttpTransfer::End::done) {
            endDownload(failureOf(r, sink->errorString()));
            return;
        }
        const QString kept = sink->keep();
        if (kept.isEmpty()) endDownload(FileSystemError{sink->errorString()});
        else endDownload(kept);
    };
    downloadTransfer_ = transfer;
    downloadFile_ = std::move(file);
    downloadContinuation_ = std::move(done);
    QNetworkRequest req = request(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kestravine/") + currentVersion());
    transfer->start(*access, req);
}

void UpdateManager::onDownloadProgress(HttpTransfer* transfer, qint64 written, qint64 expected) {
    if (transfer != downloadTransfer_ || !activeRelease_) return;
    // Without an announced length the manifest's size stands in; a longer body stays at 1.
    const double divisor = expected > 0 ? double(expected) : double(std::max<qint64>(activeRelease_->bytes, 1));
    const double progress = std::clamp(double(written) / divisor, 0.0, 1.0);
    setState(Downloading{*activeRelease_, progress});
}

std::function<void(UpdateManager::DownloadResult)> UpdateManager::dropDownload() {
    if (HttpTransfer* t = downloadTransfer_.data()) {
        t->cancel();
        t->deleteLater();
    }
    downloadTransfer_ = nullptr;
    downloadFile_.reset(); // removes a file that was not handed over
    auto done = std::move(downloadContinuation_);
    downloadContinuation_ = nullptr;
    return done;
}

void UpdateManager::endDownload(DownloadResult result) {
    // Everything is cleared before the caller hears of it, so whatever it starts next starts afresh.
    if (auto done = dropDownload()) done(std::move(result));
    else if (const QString* path = std::get_if<QString>(&result)) QFile::remove(*path);
}

void UpdateManager::cancelDownload() {
    auto done = dropDownload();
    if (activeRelease_) {
        // Only a download returns to the offer; a verification or install running past it is left alone.
        if (std::holds_alternative<Downloading>(state_)) setState(Available{*activeRelease_});
        activeRelease_.reset();
    }
    if (done) done(CancellationError{});
}

} // namespace kv
