#pragma once
// What the away summary says about one away period: its subtitle, the split of its events into
// device activity and sensor use, and the line counting what a section leaves out.
#include "records/WatchEvent.h"

#include <QList>
#include <QString>

namespace kv {

struct AwaySummary {
    static constexpr int kDeviceRows = 6;
    static constexpr int kSensorRows = 4;

    QList<WatchEvent> device;  // lid, keyboard, pointer, power and drive events
    QList<WatchEvent> sensors; // sensor sessions and capture files

    // Both keep the order of `events`.
    static AwaySummary split(const QList<WatchEvent>& events);
    static bool isDeviceActivity(const WatchEvent& event);
    // "Locked 2m 5s · 3 events".
    static QString subtitle(double seconds, qsizetype count);
    // "+ 2 more in History".
    static QString more(qsizetype count);
};

} // namespace kv
