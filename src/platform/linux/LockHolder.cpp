#include "platform/linux/LockHolder.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kv {

namespace {

// The table grows with every lock on the machine; far more than any desktop holds.
constexpr qsizetype kLocksLimit = 4 << 20;
constexpr qsizetype kStatusLimit = 64 << 10;

// A /proc file's text, read in small steps (a waiting launch reads it ten times a second, and the
// table is mostly small), at most `limit` bytes.
QByteArray readProc(const char* path, qsizetype limit) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray text;
    char buffer[16384];
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, std::min<qsizetype>(n, limit - text.size()));
    }
    ::close(fd);
    return text;
}

// Whether process `pid` has a descriptor open on `device:inode`.
bool hasOpen(qint64 pid, dev_t device, ino_t inode) {
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat st {};
        const QByteArray link = folder + '/' + entry->d_name;
        if (::stat(link.constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

qint64 flockHolderIn(const QByteArray& procLocks, dev_t device, ino_t inode) {
    // "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> <start> <end>", the device numbers
    // in hexadecimal; a lock waited for reads "<n>: -> FLOCK ...".
    for (const QByteArray& line : procLocks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE") continue;
        const QList<QByteArray> file = fields[5].split(':');
        if (file.size() != 3) continue;
        bool okMajor = false, okMinor = false, okInode = false, okPid = false;
        const unsigned fileMajor = file[0].toUInt(&okMajor, 16);
        const unsigned fileMinor = file[1].toUInt(&okMinor, 16);
        const qulonglong fileInode = file[2].toULongLong(&okInode);
        const qint64 pid = fields[4].toLongLong(&okPid);
        if (okMajor && okMinor && okInode && okPid && pid > 0 && fileMajor == major(device) && fileMinor == minor(device)
            && fileInode == qulonglong(inode))
            return pid;
    }
    return 0;
}

qint64 flockHolder(int fd, bool confirm) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    const qint64 pid = flockHolderIn(readProc("/proc/locks", kLocksLimit), st.st_dev, st.st_ino);
    // The table names the process that took the lock, which may have ended and left it to a descriptor
    // it handed on, its number since given to another process.
    return pid > 0 && (!confirm || hasOpen(pid, st.st_dev, st.st_ino)) ? pid : 0;
}

qint64 ownNamespacePid(qint64 pid) {
    const QByteArray status = readProc(("/proc/" + QByteArray::number(pid) + "/status").constData(), kStatusLimit);
    if (status.isEmpty()) return 0;
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("NSpid:")) continue;
        const QList<QByteArray> ids = line.mid(6).simplified().split(' ');
        bool ok = false;
        const qint64 own = ids.last().toLongLong(&ok);
        return ok ? own : 0;
    }
    return pid;
}

} // namespace kv
