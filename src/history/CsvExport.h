#pragma once
// Writes the history as a CSV file off the main thread: the text is made and written on a pool
// worker at low priority, whole and atomically (a temporary beside the target renamed over it),
// and the outcome comes back on the caller's thread.
#include "records/WatchEvent.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace kv {

class CsvExport {
public:
    CsvExport() = delete;

    // No value on success, otherwise the system's description of what failed.
    using Done = std::function<void(std::optional<QString> problem)>;

    // Starts one export of its own copy of `events` to `path`. `done` runs later on the thread of
    // `context` (a queued call) and not at all when `context` is gone by then (or was null). Exports
    // are not serialised: each writes the file it was given.
    static void start(QList<WatchEvent> events, QString path, QObject* context, Done done);

    // The work itself, on the calling thread: UTF-8 without a byte-order mark. A failure leaves the
    // target as it was and no temporary behind.
    static std::optional<QString> write(const QList<WatchEvent>& events, const QString& path);

    // How many lines go to the file at a time.
    static constexpr qsizetype kLinesPerPiece = 2048;
};

} // namespace kv
