#include "platform/linux/OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

OwnedRead readOwnedFile(const QString& path, std::optional<unsigned> owner) {
    OwnedRead r;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.refusal = errno == ENOENT ? ReadRefusal::missing
                  : errno == ELOOP  ? ReadRefusal::notRegular
                                    : ReadRefusal::unreadable;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        r.refusal = ReadRefusal::unreadable;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.refusal = ReadRefusal::notRegular;
        return r;
    }
    if (st.st_uid != owner.value_or(::geteuid())) {
        ::close(fd);
        r.refusal = ReadRefusal::notOwned;
        return r;
    }
    if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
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
