#pragma once
// Lets go of child processes without ever blocking the calling thread: a released process is asked to
// end and freed once it has been reaped.
#include "platform/Date.h"
#include "platform/Scheduler.h"

class QProcess;

namespace kv {

class ProcessReaper {
public:
    // Takes over `process` (which must have no parent and no connections of the caller left): output is
    // no longer read, a running process gets SIGTERM and, if still running after `killAfter`, SIGKILL.
    // The object is deleted (later, on its thread) once its exit has been collected.
    static void release(QProcess* process, Scheduler& scheduler = Scheduler::main(),
                        Micros killAfter = seconds(5));

    // Released processes whose exit has not been collected yet.
    static int pendingCount();
};

} // namespace kv
