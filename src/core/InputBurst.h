#pragma once
// A run of input from one device while the screen is locked: inputs less than a minute apart form
// one burst and one history event, from the first input to the latest. At unlock the input of the
// last 15 s is trimmed away, since that is most likely the owner coming back.
#include "platform/Date.h"

#include <QList>
#include <QUuid>

#include <chrono>
#include <optional>

namespace kv {

struct InputBurst {
    static constexpr Micros kGap = std::chrono::seconds(60);  // a longer pause starts a new burst
    static constexpr Micros kTrim = std::chrono::seconds(15); // input this close to the unlock is dropped

    QUuid id;                       // the burst's history event
    Date last;                      // the latest input
    std::optional<Date> confirmed;  // the latest input known to lie at least kTrim before a later one
    QList<Date> recent;             // inputs of the last kTrim before `last`, oldest first, `last` last

    bool operator==(const InputBurst&) const = default;

    // A new burst of one input.
    static InputBurst first(const QUuid& id, Date at);
    // Whether an input at `at` belongs to this burst: less than kGap after its latest input. An input
    // dated before the latest (the clock was set back) starts a new burst.
    bool continuesAt(Date at) const;
    // Adds an input that continues the burst.
    void add(Date at);
    // Where the burst's event ends when the screen is unlocked at `unlock`: at its latest input that
    // lies at least kTrim before the unlock. Nothing when all its input lies within that time.
    std::optional<Date> endBefore(Date unlock) const;
    // Whether the burst has input within kTrim before `unlock`, so that it must be trimmed.
    bool reaches(Date unlock) const { return last > unlock - kTrim; }
};

} // namespace kv
