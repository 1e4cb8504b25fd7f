#include "platform/linux/InstanceLock.h"

#include "platform/linux/OwnerOnlyFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

InstanceLock::Result InstanceLock::acquire(const QString& folder) {
    release();
    if (!secureOwnedFolder(folder)) return Result::folderUnusable;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kFileName));
    // Never through a link, and never a descriptor a child process keeps: a child that outlived the
    // application would otherwise hold its lock.
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd) return Result::failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return Result::failed;
    int rc = 0;
    do rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return errno == EWOULDBLOCK ? Result::held : Result::failed;
    fd_ = std::move(fd);
    return Result::acquired;
}

} // namespace kv
