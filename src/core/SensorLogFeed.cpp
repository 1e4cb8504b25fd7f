/*
 * Passes the monitor's callbacks on to the feed's own, which are looked up at each call and so may
 * be set after construction.
 */
#include "core/SensorLogFeed.h"

namespace kv {

SensorLogFeed::SensorLogFeed(std::unique_ptr<SensorLogMonitor> monitor) : monitor_(std::move(monitor)) {
    monitor_->onSnapshot = [this](const SensorLogMonitor::Snapshot& snapshot, Date date) {
        if (onSnapshot) onSnapshot(snapshot, date);
    };
    monitor_->onDisconnect = [this] {
        if (onDisconnect) onDisconnect();
    };
}

} // namespace kv
