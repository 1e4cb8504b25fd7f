/*
 * Sorts events into two lists and words the lines shown around them, keeping no state between
 * calls.
 */
#include "shell/AwaySummary.h"

#include "core/Fmt.h"

namespace kv {

// A capture file counts as sensor use even when it carries a device.
bool AwaySummary::isDeviceActivity(const WatchEvent& e) { return e.device && !e.isCaptureFile(); }

AwaySummary AwaySummary::split(const QList<WatchEvent>& events) {
    AwaySummary s;
    // The conditional yields a reference, so each event lands in exactly one list.
    for (const WatchEvent& e : events) (isDeviceActivity(e) ? s.device : s.sensors).append(e);
    return s;
}

QString AwaySummary::subtitle(double seconds, qsizetype count) {
    return QStringLiteral("Locked ") + Fmt::duration(seconds) + QStringLiteral(" \u00B7 ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" event") : QStringLiteral(" events"));
}

QString AwaySummary::more(qsizetype count) {
    return QStringLiteral("+ ") + QString::number(count) + QStringLiteral(" more in History");
}

} // namespace kv
