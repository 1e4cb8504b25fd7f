#include "history/CsvExport.h"

#include "history/CSV.h"
#include "platform/BackgroundJob.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kv {

std::optional<QString> CsvExport::write(const QList<WatchEvent>& events, const QString& path) {
    QSaveFile file(path);
    // Only the temporary-then-rename path: writing in place could leave half a file behind.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // Streamed a few thousand lines at a time: the whole text of a long history would take some
    // hundred megabytes as UTF-16 and UTF-8 at once.
    std::optional<QString> problem;
    CSV::makeInPieces(events, kLinesPerPiece, [&](const QString& piece) {
        if (problem) return;
        const QByteArray bytes = piece.toUtf8();
        if (file.write(bytes) != bytes.size()) problem = file.errorString();
    });
    if (problem) {
        file.cancelWriting();
        return problem; // the temporary goes with `file`
    }
    // QSaveFile's commit ignores a failed flush of its buffer and a failed sync, and would then rename
    // an empty or cut-off temporary over the target: both are checked here, before the rename.
    if (!file.flush()) {
        problem = file.errorString();
    } else if (::fdatasync(file.handle()) != 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (problem) {
        file.cancelWriting();
        return problem;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

void CsvExport::start(QList<WatchEvent> events, QString path, QObject* context, Done done) {
    runInBackground(
        context, [events = std::move(events), path = std::move(path)] { return write(events, path); },
        [done = std::move(done)](const std::optional<QString>& problem) {
            if (done) done(problem);
        });
}

} // namespace kv
