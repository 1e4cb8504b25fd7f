/*
 * Picks the events for the away summary in one pass over the history.
 */
#include "core/AwayReport.h"

#include <chrono>

namespace kv {

AwayReport AwayReport::make(const QList<WatchEvent>& history, Date start, Date now) {
    AwayReport report;
    report.duration = std::chrono::duration<double>(now - start).count();
    for (const WatchEvent& e : history) {
        const bool recordedWhileAway = e.whileAway && e.start >= start;
        // A use still open counts as lasting until now; one that ended exactly at the lock is left
        // out.
        const bool spannedTheLock = e.sensor && e.start < start && e.end.value_or(now) > start;
        if (recordedWhileAway || spannedTheLock) report.events.append(e);
    }
    return report;
}

} // namespace kv
