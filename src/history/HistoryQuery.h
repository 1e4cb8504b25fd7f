#pragma once
// What the History window shows of the store: the events that pass the chip and the search text,
// those events cut into calendar days, and the summary figures above the list. Nothing here
// changes the list it is given; the window runs it on the main thread at every rebuild.
// Holds `HistoryQuery` with its results `DayGroup`, `SensorTotal` and `SummaryRow`.
#include "core/Fmt.h"
#include "history/HistoryFilter.h"
#include "platform/Date.h"
#include "records/WatchEvent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>
#include <variant>

namespace kv {

// Events picked from a list without copying them (a history holds up to some 100 000 records of a
// few hundred bytes each). Each points into the list it was picked from, which must stay alive and
// unchanged while they are used. The History window picks from the store's own list and drops its
// picks at the store's next change; a shared copy kept beside them instead would make that change
// copy the whole history.
using EventRefs = QList<const WatchEvent*>;

// One calendar day of the list: its first instant in the context's zone and its events, never
// empty, in the order of the list they came from.
struct DayGroup {
    Date day;
    EventRefs events;

    bool operator==(const DayGroup&) const = default;
};

// Tells which calendar day instants fall on, in one zone, numbering the days in the order first met.
// Neighbours in a history mostly share a day: an instant inside the day of the one before costs a
// comparison, not a conversion.
class DayCutter {
public:
    explicit DayCutter(QTimeZone zone) : zone_(std::move(zone)) {}
    // The number of the day of `at`; a day not met before gets the next number.
    qsizetype dayOf(Date at);
    // The first instant of each day met, by number.
    const QList<Date>& days() const { return days_; }

private:
    QTimeZone zone_;
    QList<Date> days_;
    QList<Date> ends_;                 // the first instant after each day, by number
    QHash<qint64, qsizetype> numbers_; // Julian day → number
    qsizetype current_ = -1;
};

// Today's uses of one sensor under the "All" chip; `total` in seconds.
struct SensorTotal {
    Sensor sensor = Sensor::mic;
    qsizetype count = 0;
    double total = 0;

    bool operator==(const SensorTotal&) const = default;
};

// Today's uses of each sensor, counted one use at a time: a list kept up to date change by change adds
// a use, or a use's new length, rather than counting the day again. `from` and `to` bound today,
// [from, to), in the zone the uses were counted in.
struct TodayUses {
    Date from;
    Date to;
    std::array<qsizetype, 4> count{};
    std::array<__int128, 4> micros{};

    // Whether `e` is one of today's uses.
    bool counts(const WatchEvent& e) const { return e.sensor && e.start >= from && e.start < to; }
    // `uses` more uses of `sensor` (fewer when negative), lasting `moreMicros` more in all.
    void add(Sensor sensor, qsizetype uses, std::int64_t moreMicros) {
        count[std::size_t(sensor)] += uses;
        micros[std::size_t(sensor)] += moreMicros;
    }
    // The four tiles, in sensor order.
    std::array<SensorTotal, 4> tiles() const;
};

// The one summary row of a sensor, device or capture chip: the chip it stands for (the view picks
// its glyph and colours from that) and its three finished texts.
struct SummaryRow {
    HistoryFilter filter;
    QString label;
    QString count;
    QString total;

    bool operator==(const SummaryRow&) const = default;
};

// Four totals in sensor order under "All", otherwise one summary row.
using HistoryStats = std::variant<std::array<SensorTotal, 4>, SummaryRow>;

class HistoryQuery {
public:
    HistoryQuery() = delete;

    // The search text as the filter compares it: trimmed of spaces and tabs, lower-cased without
    // regard to locale. Two texts with the same form find the same events.
    static QString normalisedQuery(const QString& query);

    // The events that pass the chip and contain the search text (trimmed of spaces and tabs,
    // lower-cased without regard to locale) in their name, bundle identifier or detail; store
    // order kept. An empty search text restricts nothing.
    static EventRefs filtered(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query);
    // Whether one event passes: the chip's test and the search text, given already normalised.
    static bool passes(const WatchEvent& e, const HistoryFilter& filter, const QString& needle);

    // The events cut into the calendar days of their start in the context's zone, newest day first.
    static QList<DayGroup> groups(const EventRefs& events, const Fmt::Context& ctx);

    // The figures for `filter` over the given (already filtered) events.
    static HistoryStats stats(const EventRefs& events, const HistoryFilter& filter, const Fmt::Context& ctx);
    // The same figures from what they are made of, for a list kept up to date change by change: how
    // many events passed, the sum of their measured durations (`measured`, saturating), the newest of
    // them, and today's uses among them (read only for the "All" chip).
    static HistoryStats stats(const HistoryFilter& filter, qsizetype count, std::int64_t totalMicros,
                              const WatchEvent* newest, const TodayUses& today, const Fmt::Context& ctx);
    // No uses yet, for the day the context's clock is in.
    static TodayUses noUsesToday(const Fmt::Context& ctx);
    // The first instant of the calendar day of `at`, in the context's zone.
    static Date dayOf(Date at, const Fmt::Context& ctx);

    // Copies of the picked events, in their order (what an export takes with it).
    static QList<WatchEvent> values(const EventRefs& events);

    // The name a row shows: the app name, else the title, else the bundle identifier, else "Unknown".
    static QString displayName(const WatchEvent& e);

    // How long a finished event lasted: absent while it is live or when an interruption ended it,
    // otherwise end − start, never below zero.
    static std::optional<Micros> measured(const WatchEvent& e);
};

} // namespace kv
