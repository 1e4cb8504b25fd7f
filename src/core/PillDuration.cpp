/*
 * Translates a pill duration into its stored name, back from that name, and into seconds.
 */
#include "core/PillDuration.h"

#include "records/EnumNames.h"

namespace kv {

QString toString(PillDuration d) {
    switch (d) {
    case PillDuration::oneSecond: return QStringLiteral("oneSecond");
    case PillDuration::twoSeconds: return QStringLiteral("twoSeconds");
    case PillDuration::standard: return QStringLiteral("standard");
    case PillDuration::hidden: return QStringLiteral("hidden");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

std::optional<PillDuration> pillDurationFromString(const QString& s) { return enumFromName(kAllPillDurations, s); }

double pillSeconds(PillDuration d) {
    switch (d) {
    case PillDuration::oneSecond: return 1.0;
    case PillDuration::twoSeconds: return 2.0;
    case PillDuration::standard: return 4.5;
    case PillDuration::hidden: return 0.0;
    }
    // A value outside the enumerators gets the same length as `standard`, so the pill still shows
    // and still expires.
    return 4.5;
}

} // namespace kv
