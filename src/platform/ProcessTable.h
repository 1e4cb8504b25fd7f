#pragma once
// The running applications of the current user, and the means to ask one to quit.
#include <QString>

#include <sys/types.h>

#include <optional>
#include <vector>

namespace kv {

// One running application process: the process an application's launcher started (its helpers and
// children are not listed separately).
struct RunningProcess {
    pid_t pid = 0;
    // The desktop-file identifier of the application (without ".desktop").
    QString appId;
    // The desktop entry the launcher named for it, which may lie outside the application folders.
    std::optional<QString> desktopFile;
    // Start time in clock ticks after boot: tells the process apart from a later one with a reused pid.
    unsigned long long startTime = 0;

    bool operator==(const RunningProcess&) const = default;
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The current user's application processes, in ascending pid order.
    virtual std::vector<RunningProcess> applications() const = 0;
    // Sends SIGTERM to the process if it is still the one listed. False when it is gone or the
    // signal was refused.
    virtual bool terminate(const RunningProcess& process) = 0;

    // The real process table of this machine.
    static ProcessTable& system();
};

} // namespace kv
