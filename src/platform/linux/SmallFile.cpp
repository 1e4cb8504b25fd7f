/*
 * Reads a file whole, but only when it is a regular file of at most maxBytes.
 */
#include "platform/SmallFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 maxBytes, bool followLink) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could reject it.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // A file that grew after the size check still yields no more than maxBytes.
    QByteArray bytes = f.read(maxBytes);
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

} // namespace kv
