#pragma once
// A child process started in a process group of its own, watched through a pidfd, and ended by the
// kernel (SIGKILL) once the thread that started it is gone.
//
// A failed exec (a missing or non-executable program) is reported as its own error and leaves nothing
// open behind, and the pidfd tells of the child's exit even while processes it left behind keep its
// output pipe open. The death signal is set before the program runs and checked against the parent
// known before the fork, so a parent that dies at any moment, even by SIGKILL, takes the child along:
// start children only from a thread that lives as long as the process (the main thread).
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>

namespace kv {

struct SpawnedChild {
    pid_t pid = 0;  // also the id of the child's process group
    int pidfd = -1; // readable once the child has exited; close-on-exec
};

// Starts `program` with `arguments` (no shell): standard input and standard error on the null device,
// standard output on `stdoutFd`, a new process group led by the child, default signal handling, no
// blocked signals and SIGKILL as its parent-death signal. Nothing, with the error number in `error`,
// when it could not be started.
std::optional<SpawnedChild> spawnInOwnGroup(const QString& program, const QStringList& arguments, int stdoutFd,
                                            int& error);

} // namespace kv
