/*
 * Formats a moment by placing it in the zone, then applying locale and pattern.
 */
#include "core/DateFormatter.h"

#include <QDateTime>

namespace kv {

DateFormatter::DateFormatter(QString pattern, QLocale locale, QTimeZone zone)
    : pattern_(std::move(pattern)), locale_(std::move(locale)), zone_(std::move(zone)) {}

QString DateFormatter::format(Date d) const { return locale_.toString(inZone(d, zone_), pattern_); }

QDateTime DateFormatter::inZone(Date d, const QTimeZone& zone) {
    // Floor also rounds towards the past before 1970: -1.5 ms becomes -2, not -1.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(d.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, zone);
}

} // namespace kv
