/*
 * Finds which processes hold a path open. read makes the path absolute, looks at it with stat,
 * picks the lsof arguments for a folder or for anything else, and hands the run's output to parse.
 * There lsof::walk feeds a FileRecord, which appends an entry for each complete record, and the
 * list is then ordered and freed of duplicates. A step that fails returns at once with its own
 * Failure and no entries.
 */
#include "inspector/FileHolders.h"

#include "inspector/LsofFields.h"
#include "records/CodePointOrder.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace kv {

namespace {

// One open-file record: its access mode and name.
struct FileRecord {
    std::vector<FileHolders::Entry>& entries;
    QString access;
    // A view, not a copy: the bytes behind it must last until end has turned them into text.
    std::optional<QByteArrayView> name;

    // Drops what the record before left, so a file without an access field reads "Unspecified"
    // instead of inheriting a mode.
    void begin() {
        access = FileHolders::kUnspecified;
        name.reset();
    }
    void field(char tag, QByteArrayView value) {
        if (tag == 'a')
            access = FileHolders::accessText(value);
        else if (tag == 'n')
            name = value;
    }
    // A record that lacks a pid, a name or a command adds nothing.
    void end(const lsof::Process& process) {
        if (!process.pid || !name || process.command.isEmpty()) return;
        entries.push_back({process.command, *process.pid, lsof::text(*name), access});
    }
};

} // namespace

bool FileHolders::Entry::operator==(const Entry& other) const {
    return canonicallyEqual(process, other.process) && pid == other.pid && canonicallyEqual(path, other.path) &&
           canonicallyEqual(access, other.access);
}

// Hashes the canonical forms because equality compares by them: "é" as one code point or as "e"
// plus a combining accent must give the same hash.
size_t qHash(const FileHolders::Entry& entry, size_t seed) {
    return qHashMulti(seed, lsof::canonical(entry.process), entry.pid, lsof::canonical(entry.path), lsof::canonical(entry.access));
}

QString FileHolders::accessText(QByteArrayView value) {
    if (value == "r") return kRead;
    if (value == "w") return kWrite;
    if (value == "u") return kReadWrite;
    return kUnspecified;
}

QStringList FileHolders::folderArguments(const QString& path) {
    return {QStringLiteral("-F0pcfan"), QStringLiteral("+d"), path};
}

QStringList FileHolders::fileArguments(const QString& path) {
    // "--" ends the options, so the path is never read as one.
    return {QStringLiteral("-F0pcfan"), QStringLiteral("--"), path};
}

FileHolders::Result FileHolders::read(const QString& path, const OpenFileQuery& query) {
    // An absolute path never begins with "-", so lsof cannot take it for an option after "+d" either.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QByteArray native = QFile::encodeName(absolute);
    struct stat status {};
    // stat follows symbolic links, so a link to a folder is read as a folder.
    if (::stat(native.constData(), &status) != 0) return {{}, Failure::status};
    const bool folder = S_ISDIR(status.st_mode);
    if (folder) {
        // Only proves the folder may be read; nothing is listed.
        DIR* listing = ::opendir(native.constData());
        if (!listing) return {{}, Failure::noPermission};
        ::closedir(listing);
    }
    const OpenFileQuery::Result run = query.run(folder ? folderArguments(absolute) : fileArguments(absolute));
    if (!run.ok()) return {{}, Failure::query};
    return {parse(run.bytes), std::nullopt};
}

std::vector<FileHolders::Entry> FileHolders::parse(QByteArrayView bytes) {
    std::vector<Entry> entries;
    FileRecord record{entries, {}, {}};
    lsof::walk(bytes, record);
    struct Key {
        QString path, process;
        std::int64_t pid;
        QString access;
    };
    // Pids compare as numbers, so 9 comes before 10. Access needs no canonical form, being one of
    // accessText's four fixed texts.
    lsof::sortUnique(
        entries,
        [](const Entry& e) { return Key{lsof::canonical(e.path), lsof::canonical(e.process), e.pid, e.access}; },
        [](const Key& a, const Key& b) {
            if (int c = plainCodePointCompare(a.path, b.path)) return c < 0;
            if (int c = plainCodePointCompare(a.process, b.process)) return c < 0;
            if (a.pid != b.pid) return a.pid < b.pid;
            return plainCodePointCompare(a.access, b.access) < 0;
        });
    return entries;
}

} // namespace kv
