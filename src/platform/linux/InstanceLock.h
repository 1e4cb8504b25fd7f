#pragma once
// One running instance per data folder: an exclusive lock on a file inside the folder. The kernel
// drops the lock with the process, however it ends (SIGKILL included), so a lock left behind never
// blocks the next start.
#include "platform/UniqueFd.h"

#include <QString>

namespace kv {

class InstanceLock {
public:
    enum class Result {
        acquired,      // this process holds the folder now
        held,          // another live process holds it
        folderUnusable, // the folder cannot be created or is not a private folder of ours
        failed,        // the lock file is not a regular file of ours, or the file system refuses locks
    };

    static constexpr const char* kFileName = "instance.lock";

    // Takes the lock of `folder` (created 0700 when missing) without waiting.
    Result acquire(const QString& folder);
    bool isHeld() const { return bool(fd_); }
    // Lets the lock go (the process ending does the same).
    void release() { fd_.reset(); }

private:
    UniqueFd fd_;
};

} // namespace kv
