#pragma once
// For a child between fork and exec: the kernel ends it (SIGKILL, which no program can catch) once the
// thread that started it is gone, whatever way that went.
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv {

// `starter` is the parent's pid read before the fork. A parent gone before the death signal was set
// shows as another parent: false then, and the child must leave before it runs anything.
// Async-signal-safe.
inline bool endWithStarter(pid_t starter) { return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == starter; }

} // namespace kv
