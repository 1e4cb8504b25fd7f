#pragma once
// One running instance per data folder: an exclusive lock on a file inside the folder. The kernel
// drops the lock with the process, however it ends (SIGKILL included), so a lock left behind never
// blocks the next start.
//
// The holder also writes where it stands into the lock file (starting, running, quitting), so that a
// second launch can tell a holder that is busy starting or ending from one that does not answer.
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

class InstanceLock {
public:
    enum class Result {
        acquired,      // this process holds the folder now
        held,          // another live process holds it
        folderUnusable, // the folder cannot be created or is not a private folder of ours
        failed,        // the lock file is not a regular file of ours, or the file system refuses locks
    };

    // What the holder writes into its lock file.
    enum class Stage { starting, running, quitting };

    static constexpr const char* kFileName = "instance.lock";

    // Takes the lock of `folder` (created 0700 when missing) without waiting.
    Result acquire(const QString& folder);
    // Takes the lock of the file `path` itself (created 0600 when missing, never through a link)
    // without waiting; `folderUnusable` is never the answer.
    Result acquireFile(const QString& path);
    bool isHeld() const { return bool(fd_); }
    // Lets the lock go (the process ending does the same).
    void release() { fd_.reset(); }

    // Writes `stage` into the held lock file; false when nothing is held or the write failed.
    bool setStage(Stage stage);
    // The stage written into the lock file at `path` by whoever holds it; nothing when the file is not
    // a regular file of ours, nobody holds it, or it holds no stage.
    static std::optional<Stage> stageOf(const QString& path);

private:
    UniqueFd fd_;
};

} // namespace kv
