#pragma once
// Which process holds a whole-file lock (flock), read from the kernel's table of locks rather than from
// anything a process wrote: /proc/locks gives each lock's process as the reader's pid namespace sees it.
#include <QByteArray>

#include <sys/types.h>

namespace kv {

// The process holding an exclusive flock on the file open at `fd`, as this process sees it, and, when
// `confirm`, only while that process still has the file open; 0 when there is none or it cannot be
// seen (a process of a pid namespace this one cannot see, or, confirmed, a holder that ended while a
// descriptor it handed on keeps the lock). Name no process that was not confirmed.
qint64 flockHolder(int fd, bool confirm = true);

// The holder's entry for the file `device:inode` in the text of /proc/locks (a lock that is only
// waited for does not count), 0 when none.
qint64 flockHolderIn(const QByteArray& procLocks, dev_t device, ino_t inode);

// The process id `pid` (as this process sees it) has in its own pid namespace: the last entry of the
// NSpid line of its /proc status text, or the same `pid` where the kernel gives no such line.
qint64 ownNamespacePid(qint64 pid);

} // namespace kv
