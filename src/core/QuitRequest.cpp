/*
 * Gathers the matching processes before signalling the first one, then reduces all the outcomes to
 * a single answer.
 */
#include "core/QuitRequest.h"

namespace kv {

std::optional<QString> requestQuitApp(const QString& bundleID, ProcessTable& table, pid_t self) {
    std::vector<RunningProcess> targets;
    for (RunningProcess& p : table.applications())
        if (!p.appId.isEmpty() && p.appId == bundleID && p.pid != self) targets.push_back(std::move(p));
    if (targets.empty()) return kQuitUnavailable;
    bool allSent = true;
    // The call stands left of `&&`, so one refusal does not short-circuit the rest.
    for (const RunningProcess& p : targets) allSent = table.terminate(p) && allSent; // every one is asked
    if (allSent) return std::nullopt;
    return kQuitDeclined;
}

} // namespace kv
