/*
 * Filters the history down to the few events worth listing, stopping as soon as the limit is
 * reached.
 */
#include "shell/RecentActivity.h"

namespace kv {

bool RecentActivity::shows(const WatchEvent& e) { return e.isCaptureFile() || (e.sensor && e.end); }

std::vector<const WatchEvent*> RecentActivity::pick(const QList<WatchEvent>& history) {
    std::vector<const WatchEvent*> out;
    for (const WatchEvent& e : history) {
        if (!shows(e)) continue;
        // Points into the caller's list, so the result holds only while that list lives unchanged.
        out.push_back(&e);
        if (int(out.size()) == kLimit) break;
    }
    return out;
}

} // namespace kv
