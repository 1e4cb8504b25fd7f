#pragma once
// Lets go of child processes without ever blocking the calling thread: a released process is asked to
// end and freed once it has been reaped.
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "platform/SpawnedChild.h"

class QProcess;

namespace kv {

class ProcessReaper {
public:
    // Takes over `process` (which must have no parent and no connections of the caller left): output is
    // no longer read, a running process gets SIGTERM and, if still running after `killAfter`, SIGKILL.
    // The object is deleted (later, on its thread) once its exit has been collected.
    static void release(QProcess* process, Scheduler& scheduler = Scheduler::main(),
                        Micros killAfter = seconds(5));

    // Takes over `child` and its process group: the group gets SIGTERM now; once the child has exited
    // (or after `killAfter`) whatever is left of the group gets SIGKILL, so helpers it left behind end
    // with it. Then the child is reaped and its pidfd closed. The group is signalled only while the
    // child is not yet reaped, which keeps its id from being reused.
    static void releaseGroup(SpawnedChild child, Scheduler& scheduler = Scheduler::main(),
                             Micros killAfter = seconds(5));

    // Ends `child` and its process group before returning, whatever the event loop does afterwards (it
    // may never run again): the group gets SIGTERM, the caller waits on the child's pidfd for at most
    // `grace`, then whatever is left of the group gets SIGKILL and the child is reaped. A child stuck
    // beyond that (in an uninterruptible wait) is handed to releaseGroup() rather than waited for.
    static void endGroup(SpawnedChild child, Micros grace);

    // Released processes whose exit has not been collected yet.
    static int pendingCount();
};

} // namespace kv
