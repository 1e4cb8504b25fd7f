/*
 * Keeps only a burst's recent inputs and one older confirmed time, enough to find where its event
 * ends at unlock.
 */
#include "core/InputBurst.h"

namespace kv {

namespace {

// The latest entry of `dates` (oldest first) not later than `cutoff`.
std::optional<Date> latestUpTo(const QList<Date>& dates, Date cutoff) {
    for (auto it = dates.crbegin(); it != dates.crend(); ++it)
        if (*it <= cutoff) return *it;
    return std::nullopt;
}

} // namespace

InputBurst InputBurst::first(const QUuid& id, Date at) { return InputBurst{id, at, std::nullopt, {at}}; }

bool InputBurst::continuesAt(Date at) const {
    const auto gap = at - last;
    return gap >= Micros::zero() && gap < kGap;
}

void InputBurst::add(Date at) {
    const Date cutoff = at - kTrim;
    // Must come before the removal, which drops the entries this picks from. With inputs at 0 s
    // and 10 s, adding 20 s confirms 0 s and keeps 10 s and 20 s.
    if (const auto c = latestUpTo(recent, cutoff)) confirmed = c;
    recent.removeIf([cutoff](Date d) { return d <= cutoff; });
    recent.append(at);
    last = at;
}

std::optional<Date> InputBurst::endBefore(Date unlock) const {
    if (const auto end = latestUpTo(recent, unlock - kTrim)) return end;
    return confirmed;
}

} // namespace kv
