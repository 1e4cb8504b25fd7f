#include "platform/linux/OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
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

bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !ensureOwnerOnlyFolder(folder)) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace kv
