#pragma once
// A history on disk for the benchmarks: a temporary folder, private to the user as the store keeps
// its own, holding a history file of the events it is given, written as the store writes it.
#include "core/HistoryFiles.h"
#include "platform/linux/OwnerOnlyFiles.h"
#include "records/WatchEvent.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace kv::bench {

class HistoryFolder : public QTemporaryDir {
public:
    explicit HistoryFolder(const QList<WatchEvent>& events) {
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeOwnerOnlyFile(historyFile(), HistoryFiles::encodeEvents(events));
    }

    // The history file the store reads and writes.
    QString historyFile() const { return filePath(QStringLiteral("events.json")); }
};

} // namespace kv::bench
