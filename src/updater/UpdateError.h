#pragma once
// The updater's failures: its own errors with their user texts, and what the network, the file system
// or a cancel reported, passed on unchanged.
#include <QNetworkReply>
#include <QString>

#include <variant>

namespace kv {

// A failure of the updater that has its own user text.
struct UpdateError {
    enum class Case { invalidBundle, processFailed, unavailable, checksumFailed, missingApp, signatureFailed };
    Case kind = Case::unavailable;
    // The text of invalidBundle, the detail of processFailed (never shown); empty for the others.
    QString payload;

    static UpdateError invalidBundle(QString text) { return {Case::invalidBundle, std::move(text)}; }
    static UpdateError processFailed(QString detail) { return {Case::processFailed, std::move(detail)}; }
    static UpdateError unavailable() { return {Case::unavailable, {}}; }
    static UpdateError checksumFailed() { return {Case::checksumFailed, {}}; }
    static UpdateError missingApp() { return {Case::missingApp, {}}; }
    static UpdateError signatureFailed() { return {Case::signatureFailed, {}}; }

    // The fixed English text the user may be shown; never empty for the cases with a text of their own.
    QString errorDescription() const;
    bool operator==(const UpdateError&) const = default;
};

// What the network reported when no acceptable answer arrived: its error code and text. A time-out is
// reported as QNetworkReply::TimeoutError, never as a cancel.
struct TransportError {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;
    bool operator==(const TransportError&) const = default;
};

// The file system refused to create or write the downloaded file.
struct FileSystemError {
    QString message;
    bool operator==(const FileSystemError&) const = default;
};

// A program could not be started at all (missing, not executable, no resources).
struct LaunchError {
    QString message;
    bool operator==(const LaunchError&) const = default;
};

// The operation was cancelled (cancelDownload); the user sees no text for it.
struct CancellationError {
    bool operator==(const CancellationError&) const = default;
};

using UpdateFailure = std::variant<UpdateError, TransportError, FileSystemError, CancellationError, LaunchError>;

} // namespace kv
