#include "platform/linux/LockHolder.h"

#include "platform/linux/ProcessIdentity.h"

#include <QList>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kv {

namespace {

// The table grows with every lock on the machine; far more than any desktop holds.
constexpr qint64 kLocksLimit = 4 << 20;
constexpr qint64 kStatusLimit = 64 << 10;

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

qint64 flockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    const qint64 pid = flockHolderIn(readBounded(QStringLiteral("/proc/locks"), kLocksLimit), st.st_dev, st.st_ino);
    // The table names the process that took the lock, which may have ended and left it to a descriptor
    // it handed on, its number since given to another process.
    return pid > 0 && hasOpen(pid, st.st_dev, st.st_ino) ? pid : 0;
}

qint64 ownNamespacePid(qint64 pid) {
    const QByteArray status = readBounded(QStringLiteral("/proc/%1/status").arg(pid), kStatusLimit);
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
