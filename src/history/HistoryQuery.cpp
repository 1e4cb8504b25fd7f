/*
 * Picks the events that pass a filter and a search text, cuts the picks into calendar days and
 * works out the figures that sum them up. filtered() hands on pointers into the caller's list,
 * which groups() and stats() read without copying an event. Grouping and today's uses take their
 * day borders from the same helpers, so they agree on where a day begins. Both ways into stats()
 * end in one overload, fed by a pass over the events or by running figures.
 */
#include "history/HistoryQuery.h"

#include "core/DateFormatter.h"
#include "history/SearchMatcher.h"
#include "platform/Clock.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace kv {

namespace {

using std::chrono::milliseconds;

constexpr std::int64_t kMaxMicros = std::numeric_limits<std::int64_t>::max();

// The search field's whitespace: the space separators and the tab. Line breaks are not in the set.
bool isSearchBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Text of blanks alone comes out empty: `from` runs up to `to`, and the second loop has nothing
// left to do.
QString searchText(const QString& query) {
    qsizetype from = 0, to = query.size();
    while (from < to && isSearchBlank(query[from])) ++from;
    while (to > from && isSearchBlank(query[to - 1])) --to;
    return QStringView(query).sliced(from, to - from).toString().toLower();
}

// The first instant of a calendar day in `zone`: midnight, or the first time that exists when a
// clock change skips midnight.
Date firstInstant(QDate date, const QTimeZone& zone) {
    QDateTime start = date.startOfDay(zone);
    if (!start.isValid()) start = date.startOfDay(QTimeZone::utc());
    return Date(milliseconds(start.toMSecsSinceEpoch()));
}

// One calendar day as the half-open range of instants [from, to).
struct DayBounds {
    Date from;
    Date to;
};

// The end is the next date's own first instant, not 24 hours on, so a day of 23 or 25 hours still
// meets its neighbour without gap or overlap.
DayBounds boundsOf(QDate date, const QTimeZone& zone) {
    return {firstInstant(date, zone), firstInstant(date.addDays(1), zone)};
}

QDate calendarDay(Date d, const QTimeZone& zone) { return DateFormatter::inZone(d, zone).date(); }

// Compares with the room left, since adding first could overflow. Both values must be zero or
// more: with `sum` 5 below the maximum and `d` 10, 10 > 5 and the sum sticks at the maximum.
void addSaturating(std::int64_t& sum, Micros d) {
    sum = d.count() > kMaxMicros - sum ? kMaxMicros : sum + d.count();
}

double totalSeconds(std::int64_t micros) { return double(micros) / 1e6; }

QString counted(qsizetype n, const QString& noun) {
    return QString::number(n) + QLatin1Char(' ') + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString HistoryQuery::displayName(const WatchEvent& e) { return shownName(e); }

QString HistoryQuery::normalisedQuery(const QString& query) { return searchText(query); }

std::optional<Micros> HistoryQuery::measured(const WatchEvent& e) {
    // An unset `interrupted` does not equal true, so such an event is still measured.
    if (!e.end || e.interrupted == true) return std::nullopt;
    // Must come before the unsigned subtraction, where an end before the start would wrap round to
    // a huge length.
    if (*e.end <= e.start) return Micros(0);
    // end > start, so the difference fits unsigned; beyond what a signed count holds it saturates.
    const std::uint64_t diff =
        std::uint64_t(e.end->time_since_epoch().count()) - std::uint64_t(e.start.time_since_epoch().count());
    return Micros(std::int64_t(std::min<std::uint64_t>(diff, kMaxMicros)));
}

EventRefs HistoryQuery::filtered(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query) {
    SearchMatcher matcher(searchText(query));
    EventRefs out;
    if (filter.kind() == HistoryFilter::Kind::all && matcher.needle().isEmpty()) out.reserve(events.size());
    // Bound by reference because the address is kept; a copy would leave pointers to a dead local.
    for (const WatchEvent& e : events)
        if (matcher.passes(e, filter)) out.append(&e);
    return out;
}

bool HistoryQuery::passes(const WatchEvent& e, const HistoryFilter& filter, const QString& needle) {
    return filter.admits(e) && (needle.isEmpty() || holdsSearchText(e, needle));
}

QList<WatchEvent> HistoryQuery::values(const EventRefs& events) {
    QList<WatchEvent> out;
    out.reserve(events.size());
    for (const WatchEvent* e : events) out.append(*e);
    return out;
}

qsizetype DayCutter::dayOf(Date at) {
    if (current_ >= 0 && at >= days_[current_] && at < ends_[current_]) return current_;
    const QDate date = calendarDay(at, zone_);
    // Finds a day met earlier but not last: Monday, Tuesday, Monday gives 0, 1, 0.
    if (const auto found = numbers_.constFind(date.toJulianDay()); found != numbers_.cend()) return current_ = *found;
    const DayBounds b = boundsOf(date, zone_);
    // Taken before the appends, so the number is the index of the new entries in both lists.
    current_ = days_.size();
    numbers_.insert(date.toJulianDay(), current_);
    days_.append(b.from);
    ends_.append(b.to);
    return current_;
}

QList<DayGroup> HistoryQuery::groups(const EventRefs& events, const Fmt::Context& ctx) {
    QList<DayGroup> out;
    DayCutter cutter(ctx.zone);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const WatchEvent* e = events[i];
        // The events lie apart in memory: the next few are fetched while this one is looked at.
        if (i + 8 < events.size()) __builtin_prefetch(events[i + 8]);
        const qsizetype day = cutter.dayOf(e->start);
        // Numbers run without gaps, so one equal to the size means a new day, and a number is also
        // the index in `out`.
        if (day == out.size()) out.append(DayGroup{cutter.days()[day], {}});
        out[day].events.append(e);
    }
    // Sorting has to wait until the loop is done, as it breaks the match between day numbers and
    // indexes.
    std::sort(out.begin(), out.end(), [](const DayGroup& a, const DayGroup& b) { return a.day > b.day; });
    return out;
}

std::array<SensorTotal, 4> TodayUses::tiles() const {
    std::array<SensorTotal, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].sensor = kAllSensors[i];
        out[i].count = count[i];
        // The wide sum is capped only here, so taking a use away from `micros` stays exact even
        // above the cap.
        out[i].total = totalSeconds(std::int64_t(std::min<__int128>(micros[i], kMaxMicros)));
    }
    return out;
}

// The bounds are fixed at this call; a value kept past midnight goes on counting the old day.
TodayUses HistoryQuery::noUsesToday(const Fmt::Context& ctx) {
    const DayBounds today = boundsOf(calendarDay(ctx.clock->now(), ctx.zone), ctx.zone);
    return TodayUses{today.from, today.to, {}, {}};
}

HistoryStats HistoryQuery::stats(const EventRefs& events, const HistoryFilter& filter, const Fmt::Context& ctx) {
    std::int64_t sum = 0;
    if (filter.kind() == HistoryFilter::Kind::sensor)
        for (const WatchEvent* e : events)
            if (const auto d = measured(*e)) addSaturating(sum, *d);
    TodayUses today = noUsesToday(ctx);
    if (filter.kind() == HistoryFilter::Kind::all)
        for (const WatchEvent* e : events)
            if (today.counts(*e)) today.add(*e->sensor, 1, measured(*e).value_or(Micros(0)).count());
    // The first event is taken as the newest, so the list must come newest first.
    return stats(filter, events.size(), sum, events.isEmpty() ? nullptr : events.first(), today, ctx);
}

HistoryStats HistoryQuery::stats(const HistoryFilter& filter, qsizetype count, std::int64_t totalMicros,
                                 const WatchEvent* newest, const TodayUses& today, const Fmt::Context& ctx) {
    const auto newestText = [&] { return newest ? Fmt::day(newest->start, ctx) : QStringLiteral("\u2014"); };
    switch (filter.kind()) {
    case HistoryFilter::Kind::all: return today.tiles();
    case HistoryFilter::Kind::sensor:
        return SummaryRow{filter, shortName(*filter.sensor()) + QStringLiteral(" total"),
                          counted(count, QStringLiteral("time")), Fmt::duration(totalSeconds(totalMicros))};
    case HistoryFilter::Kind::device:
        return SummaryRow{filter, QStringLiteral("Device activity while away"), counted(count, QStringLiteral("event")),
                          newestText()};
    case HistoryFilter::Kind::screenshot:
        return SummaryRow{filter, QStringLiteral("Saved captures"), ctx.locale.toString(qint64(count)), newestText()};
    }
    return std::array<SensorTotal, 4>{};
}

// Gives the same instant as `DayGroup::day` for an event of that day in the same zone, so the two
// can be compared.
Date HistoryQuery::dayOf(Date at, const Fmt::Context& ctx) { return firstInstant(calendarDay(at, ctx.zone), ctx.zone); }

} // namespace kv
