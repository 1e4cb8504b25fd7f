#pragma once
// The current user's processes that hold a file open, or for a folder the folder itself or an entry
// directly inside it, with the access mode of each reference, read by one lsof run.
#include "inspector/OpenFileQuery.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

class FileHolders {
public:
    FileHolders() = delete;

    struct Entry {
        QString process;
        std::int64_t pid = 0;
        QString path;
        QString access; // "Read", "Write", "Read/write" or "Unspecified"

        // Strings compare by canonical equivalence.
        bool operator==(const Entry& other) const;
    };

    enum class Failure {
        status,       // the item could not be looked at (it vanished, a part of its path is missing)
        noPermission, // the folder cannot be opened for listing
        query,        // the lsof run failed
    };

    struct Result {
        std::vector<Entry> entries;
        std::optional<Failure> failure;
        bool ok() const { return !failure; }
    };

    // The access mode text of an "a" value.
    static QString accessText(QByteArrayView value);

    // lsof's arguments for a folder (its own and its direct entries' holders) or anything else.
    static QStringList folderArguments(const QString& path);
    static QStringList fileArguments(const QString& path);

    // Looks at `path` (made absolute), proves a folder can be listed, and runs `query`. Blocks: call
    // it from a background worker.
    static Result read(const QString& path, const OpenFileQuery& query = OpenFileQuery());

    // The entries of lsof's output without duplicates, ordered by path, process, pid (numerically) and
    // access. Never fails: malformed input gives fewer or no entries.
    static std::vector<Entry> parse(QByteArrayView bytes);

    static inline const QString kRead = QStringLiteral("Read");
    static inline const QString kWrite = QStringLiteral("Write");
    static inline const QString kReadWrite = QStringLiteral("Read/write");
    static inline const QString kUnspecified = QStringLiteral("Unspecified");
};

size_t qHash(const FileHolders::Entry& entry, size_t seed = 0);

} // namespace kv
