#include "platform/linux/OwnerOnlyFiles.h"

#include "platform/UniqueFd.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The magic link through which an O_PATH descriptor's own inode can be changed or reopened.
QByteArray fdPath(int fd) { return QByteArray("/proc/self/fd/") + QByteArray::number(fd); }

// Sets the mode of the inode behind `fd` (an O_PATH descriptor allows no fchmod) when it differs.
// A file on a read-only file system keeps its mode: nobody can change it there, and it can still be read.
bool narrowMode(int fd, const struct stat& st, mode_t mode) {
    if ((st.st_mode & 07777) == mode) return true;
    return ::chmod(fdPath(fd).constData(), mode) == 0 || errno == EROFS;
}

} // namespace

namespace {

// Opens `path` for reading as readOwnedFile describes; an invalid descriptor and the reason otherwise.
UniqueFd openOwnedFile(const QString& path, std::optional<unsigned> owner, std::optional<ReadRefusal>& refusal) {
    const QByteArray native = QFile::encodeName(path);
    // O_PATH needs no read permission, so a file of ours with mode 0000 can still be checked and mended.
    const UniqueFd pfd(::open(native.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!pfd) {
        refusal = errno == ENOENT ? ReadRefusal::missing
                : errno == ELOOP  ? ReadRefusal::notRegular
                                  : ReadRefusal::unreadable;
        return {};
    }
    struct stat st {};
    if (::fstat(pfd.get(), &st) != 0) {
        refusal = ReadRefusal::unreadable;
        return {};
    }
    // A final symbolic link is opened as the link itself under O_PATH | O_NOFOLLOW.
    if (!S_ISREG(st.st_mode)) {
        refusal = ReadRefusal::notRegular;
        return {};
    }
    if (st.st_uid != owner.value_or(::geteuid())) {
        refusal = ReadRefusal::notOwned;
        return {};
    }
    if (!narrowMode(pfd.get(), st, 0600)) {
        refusal = ReadRefusal::unreadable;
        return {};
    }
    // Reopening through the descriptor's own link reads exactly the inode that was checked.
    UniqueFd fd(::open(fdPath(pfd.get()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) refusal = ReadRefusal::unreadable;
    return fd;
}

std::optional<QByteArray> readWhole(UniqueFd fd) {
    QFile f;
    if (!f.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return std::nullopt;
    fd.release();
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

} // namespace

OwnedRead readOwnedFile(const QString& path, std::optional<unsigned> owner) {
    OwnedRead r;
    UniqueFd fd = openOwnedFile(path, owner, r.refusal);
    if (!fd) return r;
    r.bytes = readWhole(std::move(fd));
    if (!r.bytes) r.refusal = ReadRefusal::unreadable;
    return r;
}

OwnedMapping::OwnedMapping(OwnedMapping&& other) noexcept
    : mapped_(std::exchange(other.mapped_, nullptr)), size_(std::exchange(other.size_, 0)),
      copy_(std::move(other.copy_)) {}

OwnedMapping::~OwnedMapping() {
    if (mapped_) ::munmap(mapped_, std::size_t(size_));
}

QByteArrayView OwnedMapping::bytes() const {
    if (mapped_) return QByteArrayView(static_cast<const char*>(mapped_), size_);
    return copy_;
}

OwnedMap mapOwnedFile(const QString& path, std::optional<unsigned> owner) {
    OwnedMap m;
    UniqueFd fd = openOwnedFile(path, owner, m.refusal);
    if (!fd) return m;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        m.refusal = ReadRefusal::unreadable;
        return m;
    }
    // The pages are the page cache's own, mapped in one go: no copy, and no fresh memory to fault in
    // page by page. An empty file, or one that cannot be mapped, is read the usual way.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
        if (p != MAP_FAILED) {
            m.file.emplace(p, qsizetype(st.st_size));
            return m;
        }
    }
    std::optional<QByteArray> bytes = readWhole(std::move(fd));
    if (!bytes) {
        m.refusal = ReadRefusal::unreadable;
        return m;
    }
    m.file.emplace(std::move(*bytes));
    return m;
}

bool secureOwnedFolder(const QString& folder, std::optional<unsigned> owner) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    // Create what is missing, each new level 0700 from the start.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') continue;
        const QByteArray level = native.left(i);
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    const int fd = ::open(native.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner.value_or(::geteuid())
                 && narrowMode(fd, st, 0700);
    ::close(fd);
    return ok;
}

bool ensureOwnerOnlyFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

namespace {

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// Makes a rename inside `folder` durable. A file system that cannot sync folders at all is no failure.
bool syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

} // namespace

namespace {

// A new temporary file for `target` in its folder, ".<name>.XXXXXX", created 0600 and locked for as
// long as it is open: the lock tells a start-up sweep that a live writer owns it. A name the sweep
// removed between creation and locking is left for a fresh one.
UniqueFd lockedTemporary(const QString& folder, const QString& name, QByteArray& temp) {
    // A sweep runs once at start; the attempts only need to outlast it, also on a loaded machine where
    // the writer may lose the processor between creating and locking.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = QFile::encodeName(folder + QStringLiteral("/.") + name) + ".XXXXXX";
        UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
        if (!fd) return fd;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) { // a sweep is removing it
                ::sched_yield();
                continue;
            }
            return fd; // a file system without locks: no sweep can remove anything there either
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) return fd;
    }
    return UniqueFd();
}

} // namespace

bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
    return writeOwnerOnlyFile(path, [&bytes](const ByteSink& out) { return out(bytes); });
}

bool writeOwnerOnlyFile(const QString& path, const ByteSource& produce) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder) && !ensureOwnerOnlyFolder(folder)) return false;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp;
    // Every byte must reach the disk before the name points at it, or a full disk leaves an empty file
    // in place of the good one.
    UniqueFd fd = lockedTemporary(folder, info.fileName(), temp);
    if (!fd) return false;
    const int out = fd.get();
    bool ok = ::fchmod(out, 0600) == 0
           && produce([out](QByteArrayView bytes) { return writeAll(out, bytes.data(), bytes.size()); })
           && ::fdatasync(out) == 0;
    // Renamed while still locked, so no sweep takes the new file for a leftover.
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    ok = ::close(fd.release()) == 0;
    return syncFolder(QFile::encodeName(folder)) && ok;
}

namespace {

// Whether `entry` is a temporary name of `name`: ".", the name, "." and six letters or digits.
bool isTemporaryOf(const QByteArray& entry, const QByteArray& name) {
    const qsizetype prefix = name.size() + 2;
    if (entry.size() != prefix + 6 || !entry.startsWith('.') || entry.mid(1, name.size()) != name
        || entry[prefix - 1] != '.')
        return false;
    for (qsizetype i = prefix; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporary `entry` of folder `dir` when it is a regular file of the effective user that
// no live writer holds locked.
bool removeIfAbandoned(int dir, const char* entry) {
    // O_PATH opens without side effects whatever stands there; only a regular file of ours is
    // opened for real (through the descriptor, so exactly that inode).
    UniqueFd path(::openat(dir, entry, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!path || ::fstat(path.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    UniqueFd fd(::open(fdPath(path.get()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // Still the same file under that name: a writer renames its temporary into place only while it
    // holds the lock, and a new temporary never takes a name that is in use.
    struct stat now {};
    if (::fstatat(dir, entry, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return false;
    return ::unlinkat(dir, entry, 0) == 0;
}

} // namespace

int removeStaleTemporaries(const QString& folder, const QStringList& names) {
    UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return 0;
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid()) return 0;
    QList<QByteArray> wanted;
    for (const QString& n : names) wanted << QFile::encodeName(n);
    // readdir works on its own descriptor; removal goes through `dir`.
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(listing)) {
        const QByteArray entry(e->d_name);
        for (const QByteArray& name : std::as_const(wanted))
            if (isTemporaryOf(entry, name) && removeIfAbandoned(dir.get(), e->d_name)) ++removed;
    }
    ::closedir(listing);
    return removed;
}

QString recoveryPath(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-recovery-")
         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

std::optional<QString> moveToRecovery(const QString& path) {
    const QString recovery = recoveryPath(path);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(recovery);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) return std::nullopt;
    return recovery;
}

bool moveAside(const QString& path) { return moveToRecovery(path).has_value(); }

bool hasRecoveryCopy(const QString& path) {
    const QFileInfo info(path);
    const QStringList copies =
        QDir(info.absolutePath())
            .entryList({info.completeBaseName() + QStringLiteral("-recovery-*.json")},
                       QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    return !copies.isEmpty();
}

std::optional<QString> throughLinks(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray native = QFile::encodeName(absolute);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return absolute;
    char* resolved = ::realpath(native.constData(), nullptr);
    if (!resolved) return std::nullopt;
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return target;
}

bool folderWritable(const QString& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0) return true;
    return errno == ENOENT;
}

} // namespace kv
