#pragma once
// How long the floating pill stays up after a sensor session ends.
// The case name is the stored form, read back exactly and case-sensitively.
#include <QString>

#include <array>
#include <optional>

namespace kv {

enum class PillDuration { oneSecond, twoSeconds, standard, hidden };

inline constexpr std::array<PillDuration, 4> kAllPillDurations{PillDuration::oneSecond, PillDuration::twoSeconds,
                                                                PillDuration::standard, PillDuration::hidden};

QString toString(PillDuration d);
std::optional<PillDuration> pillDurationFromString(const QString& s);

// Seconds the pill stays up: 1, 2, 4.5, or 0 for `hidden`.
double pillSeconds(PillDuration d);

} // namespace kv
