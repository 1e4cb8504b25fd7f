#pragma once
// How the main thread stops an installation's worker at quit: the unpack ends at its next block, and the
// copy tool, which runs in a process group of its own, is killed with its group.
#include <atomic>
#include <csignal>
#include <sys/types.h>

namespace kv {

class InstallStop {
public:
    // Any thread. Kills the copy tool's group if one runs; the worker sees the flag at its next step.
    void stop() {
        stopped_ = true;
        if (const pid_t group = group_) ::kill(-group, SIGKILL);
    }
    bool stopped() const { return stopped_; }
    const std::atomic<bool>* flag() const { return &stopped_; }

    // The worker, around a tool run: the group of the running tool, 0 once it has been reaped. A stop
    // that came while the tool was being started is caught up on here.
    void setGroup(pid_t group) {
        group_ = group;
        if (group != 0 && stopped_) ::kill(-group, SIGKILL);
    }

private:
    std::atomic<bool> stopped_{false};
    std::atomic<pid_t> group_{0};
};

} // namespace kv
