#pragma once
// Reading and writing the application's own files: owner-only, whole and atomic.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kv {

// Why a file could not be read.
enum class ReadRefusal { missing, notRegular, notOwned, unreadable };

struct OwnedRead {
    std::optional<QByteArray> bytes;
    std::optional<ReadRefusal> refusal; // set when bytes is empty
};

// Opens `path` without following a final link and checks the open descriptor: a regular file owned by
// the effective user (or by `owner` when given). Sets the mode to 0600 when it differs (a file that
// cannot be set is unreadable). Reads it whole.
OwnedRead readOwnedFile(const QString& path, std::optional<unsigned> owner = std::nullopt);
inline std::optional<QByteArray> readOwnedRegularFile(const QString& path) { return readOwnedFile(path).bytes; }

// A file opened and checked as readOwnedFile does, mapped read-only into memory rather than copied:
// for the large files read once at start. The view holds until the mapping is destroyed. A writer that
// shrinks the file in place meanwhile would make reading the lost pages fail; the application's own
// writes replace files whole (writeOwnerOnlyFile), never in place.
class OwnedMapping {
public:
    // Takes over the mapping of `size` bytes at `mapped`.
    OwnedMapping(void* mapped, qsizetype size) : mapped_(mapped), size_(size) {}
    // The file's bytes where it could not be mapped.
    explicit OwnedMapping(QByteArray copy) : copy_(std::move(copy)) {}
    OwnedMapping(OwnedMapping&& other) noexcept;
    OwnedMapping& operator=(OwnedMapping&&) = delete;
    ~OwnedMapping();

    QByteArrayView bytes() const;

private:
    void* mapped_ = nullptr;
    qsizetype size_ = 0;
    QByteArray copy_;
};
struct OwnedMap {
    std::optional<OwnedMapping> file;
    std::optional<ReadRefusal> refusal; // set when file is empty
};
OwnedMap mapOwnedFile(const QString& path, std::optional<unsigned> owner = std::nullopt);

// Creates the folder (and its parents) when missing and sets it to 0700.
bool ensureOwnerOnlyFolder(const QString& folder);

// Creates the folder (and its parents, each 0700) when missing, then checks the folder itself without
// following a link: a directory owned by the effective user (or `owner`). Sets it to 0700 when it differs.
bool secureOwnedFolder(const QString& folder, std::optional<unsigned> owner = std::nullopt);

// Writes `bytes` to `path` atomically with mode 0600, creating the parent folder 0700 when missing:
// a new temporary file in the same folder, written whole and synced, then renamed over `path` (which
// replaces a link standing there rather than writing through it), then the folder synced. False, with
// `path` as it was, when any step before the rename fails (a full disk, an I/O error); false as well
// when the folder cannot be synced after it, as the new file may then not survive a crash.
// The temporary file is locked while it is written, until it has its name.
bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// The same for a file whose bytes are made as they are written: `produce` hands them, piece by piece,
// to the sink it is given (which answers false once a write failed) and answers whether it made the
// whole file. A large file is then never held whole in memory.
using ByteSink = std::function<bool(QByteArrayView)>;
using ByteSource = std::function<bool(const ByteSink&)>;
bool writeOwnerOnlyFile(const QString& path, const ByteSource& produce);

// Removes what writers of the files `names` in `folder` left when they were killed mid-write: their
// temporary files (".<name>.XXXXXX"), when they are regular files of the effective user that no live
// writer holds. Nothing else is touched, and no link is followed. The number removed.
int removeStaleTemporaries(const QString& folder, const QStringList& names);

// The file `path` names once every symbolic link on the way is resolved: `path` itself (made absolute)
// when no link stands there or nothing does; nothing when a link dangles or loops.
std::optional<QString> throughLinks(const QString& path);

// Whether the folder holding `file` lets this process create files in it (a missing folder is made
// when written to, and counts as writable).
bool folderWritable(const QString& file);

// Where a damaged or refused file is kept: beside it, its name without the extension, "-recovery-",
// a new upper-case UUID and ".json".
QString recoveryPath(const QString& path);
// Whether anything stands at a recovery path of `path` (what moveToRecovery left there).
bool hasRecoveryCopy(const QString& path);
// Moves whatever stands at `path` (a file, a link, a folder) to its recovery path, never over an
// existing name. True when it was moved.
bool moveAside(const QString& path);
// The same, answering the recovery path it was moved to.
std::optional<QString> moveToRecovery(const QString& path);

} // namespace kv
