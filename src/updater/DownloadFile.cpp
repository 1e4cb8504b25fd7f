/*
 * Writes a download into a new file in a private folder, then either keeps it and hands out its
 * path or deletes it. The calls run create(), write() as often as needed, then keep() or
 * discard(). The folder stays open meanwhile, so creating and deleting both act on the very folder
 * that was checked. A non-empty path_ marks a file that discard() must delete.
 */
#include "updater/DownloadFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

bool DownloadFile::fail(const QString& what) {
    // Reads errno, so it must run right after the failed call, before closeAll() can change it.
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool DownloadFile::create(const QString& folder, const QString& name) {
    discard();
    const QByteArray dir = QFile::encodeName(folder);
    dirFd_ = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd_ < 0) return fail(QStringLiteral("Cannot open the download folder"));
    struct stat st {};
    if (::fstat(dirFd_, &st) != 0) {
        fail(QStringLiteral("Cannot read the download folder"));
        closeAll();
        return false;
    }
    // No permission bit for group or others may be set: 0700 passes, 0750 leaves 050 and fails.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        error_ = QStringLiteral("The download folder is not private to the current user.");
        closeAll();
        return false;
    }
    name_ = QFile::encodeName(name);
    // O_EXCL makes an existing file of that name an error, so nothing is overwritten.
    fd_ = ::openat(dirFd_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        fail(QStringLiteral("Cannot create the download file"));
        closeAll();
        return false;
    }
    // Set only once the file exists, so a failed create() never leads to deleting a file that was
    // there before.
    path_ = folder + QLatin1Char('/') + name;
    return true;
}

bool DownloadFile::write(const QByteArray& bytes) {
    if (fd_ < 0) return false;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("Cannot write the download file"));
        }
        // A write may take only part of the data: if 4 of 10 bytes go out, the loop goes on with
        // the other 6.
        p += n;
        left -= n;
    }
    return true;
}

QString DownloadFile::keep() {
    if (fd_ < 0) return {};
    const bool ok = ::fsync(fd_) == 0 || fail(QStringLiteral("Cannot write the download file"));
    // Closes even when fsync failed. fd_ is then cleared whatever the result, so that discard()
    // does not close the same number twice.
    const bool closed = ::close(fd_) == 0 || fail(QStringLiteral("Cannot write the download file"));
    fd_ = -1;
    if (!ok || !closed) {
        discard();
        return {};
    }
    const QString kept = path_;
    // From here the file belongs to the caller; with path_ empty a later discard() leaves it
    // alone.
    path_.clear();
    closeAll();
    return kept;
}

void DownloadFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Must come before closeAll(), which gives up the folder descriptor that the deletion needs.
    if (dirFd_ >= 0 && !path_.isEmpty()) ::unlinkat(dirFd_, name_.constData(), 0);
    path_.clear();
    closeAll();
}

void DownloadFile::closeAll() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
}

} // namespace kv
