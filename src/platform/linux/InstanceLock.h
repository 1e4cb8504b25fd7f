#pragma once
// One running instance per data folder: an exclusive lock on a file inside the folder. The kernel
// drops the lock with the process, however it ends (SIGKILL included), so a lock left behind never
// blocks the next start.
//
// The holder also writes where it stands into the lock file (starting, running, quitting) and its
// process id, so that a second launch can tell a holder that is busy starting or ending from one that
// does not answer. Which process holds the lock is asked of the kernel, never taken from the file: a
// holder in a pid namespace of its own writes a number that means another process here, and anyone
// may have written the file.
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
    // Who holds a lock file and what it says there.
    struct Holder {
        // The process holding the lock, as this process sees it; 0 when it cannot be seen.
        qint64 pid = 0;
        // The stage the holder wrote; nothing when the file is not the holder's own word (it names
        // another process, or nothing that reads as a stage).
        std::optional<Stage> stage;
        bool operator==(const Holder&) const = default;
    };

    static constexpr const char* kFileName = "instance.lock";

    // Takes the lock of `folder` (created 0700 when missing) without waiting.
    Result acquire(const QString& folder);
    // Takes the lock of the file `path` itself (created 0600 when missing, never through a link)
    // without waiting; `folderUnusable` is never the answer.
    Result acquireFile(const QString& path);
    bool isHeld() const { return bool(fd_); }
    // Lets the lock go (the process ending does the same).
    void release() { fd_.reset(); }

    // Writes `stage` and this process's id into the held lock file; false when nothing is held or the
    // write failed.
    bool setStage(Stage stage);
    // The holder of the lock file at `path`; nothing when the file is not a regular file of ours or
    // nobody holds it. A holder this process cannot see is taken at its word. Without `confirm`, the
    // process the kernel's lock table names is not checked for still having the file open (a cheaper
    // look, for a launch asking again and again whether to go on waiting): name no process from it.
    static std::optional<Holder> holderOf(const QString& path, bool confirm = true);
    // The stage of that holder, where it has one.
    static std::optional<Stage> stageOf(const QString& path);

private:
    UniqueFd fd_;
};

} // namespace kv
