#pragma once
// One running instance per data folder: an exclusive lock on a file inside the folder. The kernel
// drops the lock with the process, however it ends (SIGKILL included), so a lock left behind never
// blocks the next start.
//
// The holder also writes where it stands into the lock file (starting, running, quitting) and its
// process id, so that a second launch can tell a holder that is busy starting or ending from one that
// does not answer, and name the process it waits for.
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
    // What a lock file says of its holder: its stage, and its process id (0 where it gave none).
    struct Holder {
        Stage stage = Stage::starting;
        qint64 pid = 0;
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
    // What the holder of the lock file at `path` wrote into it; nothing when the file is not a regular
    // file of ours, nobody holds it, or it holds no stage.
    static std::optional<Holder> holderOf(const QString& path);
    static std::optional<Stage> stageOf(const QString& path);

private:
    UniqueFd fd_;
};

} // namespace kv
