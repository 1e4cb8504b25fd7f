#pragma once
// What the away summary shows after an unlock: the events of the away period and its length.
#include "records/WatchEvent.h"

#include <QList>

namespace kv {

struct AwayReport {
    QList<WatchEvent> events; // in the history's order
    double duration = 0;      // seconds from the lock to the unlock

    // From the history (newest first) for a lock at `start` and an unlock at `now`: the events
    // recorded while away from `start` on, and the sensor uses that were running when the screen
    // was locked (started before it, ended after it or still open).
    static AwayReport make(const QList<WatchEvent>& history, Date start, Date now);
};

} // namespace kv
