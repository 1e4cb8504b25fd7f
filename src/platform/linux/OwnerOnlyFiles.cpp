#include "platform/linux/OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The magic link through which an O_PATH descriptor's own inode can be changed or reopened.
QByteArray fdPath(int fd) { return QByteArray("/proc/self/fd/") + QByteArray::number(fd); }

// Sets the mode of the inode behind `fd` (an O_PATH descriptor allows no fchmod) when it differs.
bool narrowMode(int fd, const struct stat& st, mode_t mode) {
    if ((st.st_mode & 07777) == mode) return true;
    return ::chmod(fdPath(fd).constData(), mode) == 0;
}

} // namespace

OwnedRead readOwnedFile(const QString& path, std::optional<unsigned> owner) {
    OwnedRead r;
    const QByteArray native = QFile::encodeName(path);
    // O_PATH needs no read permission, so a file of ours with mode 0000 can still be checked and mended.
    const int pfd = ::open(native.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pfd < 0) {
        r.refusal = errno == ENOENT ? ReadRefusal::missing
                  : errno == ELOOP  ? ReadRefusal::notRegular
                                    : ReadRefusal::unreadable;
        return r;
    }
    struct stat st {};
    if (::fstat(pfd, &st) != 0) {
        ::close(pfd);
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    // A final symbolic link is opened as the link itself under O_PATH | O_NOFOLLOW.
    if (!S_ISREG(st.st_mode)) {
        ::close(pfd);
        r.refusal = ReadRefusal::notRegular;
        return r;
    }
    if (st.st_uid != owner.value_or(::geteuid())) {
        ::close(pfd);
        r.refusal = ReadRefusal::notOwned;
        return r;
    }
    if (!narrowMode(pfd, st, 0600)) {
        ::close(pfd);
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    // Reopening through the descriptor's own link reads exactly the inode that was checked.
    const int fd = ::open(fdPath(pfd).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    ::close(pfd);
    if (fd < 0) {
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    r.bytes = std::move(bytes);
    return r;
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

bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder) && !ensureOwnerOnlyFolder(folder)) return false;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    // Created 0600 by mkostemp; every byte must reach the disk before the name points at it, or a full
    // disk leaves an empty file in place of the good one.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes.constData(), bytes.size()) && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return syncFolder(QFile::encodeName(folder));
}

QString recoveryPath(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-recovery-")
         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

bool moveAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(recoveryPath(path));
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

} // namespace kv
