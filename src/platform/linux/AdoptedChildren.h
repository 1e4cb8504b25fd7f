#pragma once
// What the application starts never outlives it: the process is the reaper of orphans among its
// descendants (a helper that left its parent's process group and session is handed to us, not to the
// system, when its parent ends), and at quit it ends and reaps every child it was handed.
//
// Children it already had when the quit began are left alone: processes started on purpose to
// outlive the application (one it opens for the user, the update's swap) are among them.
#include "platform/Date.h"

#include <set>
#include <vector>

#include <sys/types.h>

namespace kv {

// Makes this process the reaper of its orphaned descendants. False when the system refuses.
bool becomeChildReaper();

struct ChildProcess {
    pid_t pid = 0;
    pid_t session = 0;
    bool ended = false; // a zombie, waiting to be reaped
};

// This process's children now: every process in `procRoot` whose parent is us.
std::vector<ChildProcess> childProcesses(const char* procRoot = "/proc");

// Reaps the children in another session than ours that have ended: such a child was handed to us
// (nothing the application starts itself leaves its session), and nobody else waits for it.
// Returns how many were reaped.
int reapEndedAdoptees();

// Ends every child of ours not in `keep`, and whatever they leave to us as they end: each gets
// SIGTERM (with its process group, when it leads one), SIGKILL once `grace` has passed, and is
// reaped. Returns once none is left, or when one survives `grace` and a second more (stuck in the
// kernel).
void endAdoptedChildren(const std::set<pid_t>& keep, Micros grace);

} // namespace kv
