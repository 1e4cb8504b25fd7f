#include "history/HistoryQuery.h"

#include "core/DateFormatter.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace kv {

namespace {

using std::chrono::milliseconds;

constexpr std::int64_t kMaxMicros = std::numeric_limits<std::int64_t>::max();

// The search field's whitespace: the space separators and the tab. Line breaks are not in the set.
bool isSearchBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString searchText(const QString& query) {
    qsizetype from = 0, to = query.size();
    while (from < to && isSearchBlank(query[from])) ++from;
    while (to > from && isSearchBlank(query[to - 1])) --to;
    return QStringView(query).sliced(from, to - from).toString().toLower();
}

// `text` lower-cased as QString::toLower does it, letter by letter: the default mapping of each
// letter on its own, in which one letter (U+0130) becomes two. Short texts take no allocation.
using LoweredText = QVarLengthArray<char16_t, 256>;
void lowerInto(QStringView text, LoweredText& out) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (c == 0x130) {
            out.append(u'i');
            out.append(u'\u0307');
            continue;
        }
        const char32_t lower = QChar::toLower(c);
        if (QChar::requiresSurrogates(lower)) {
            out.append(QChar::highSurrogate(lower));
            out.append(QChar::lowSurrogate(lower));
        } else {
            out.append(char16_t(lower));
        }
    }
}

// Whether `text`, lower-cased, contains `needle` (already lower-cased). Texts of plain ASCII, by far
// the most common, are compared letter by letter without making a lower-cased copy.
bool containsLowered(QStringView text, QStringView needle) {
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        LoweredText lowered;
        lowerInto(text, lowered);
        return QStringView(lowered.constData(), lowered.size()).contains(needle);
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && lower(text[i + j].unicode()) == needle[j].unicode()) ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

const QString& nameOf(const WatchEvent& e) {
    static const QString unknown = QStringLiteral("Unknown");
    if (e.appName) return *e.appName;
    if (e.title) return *e.title;
    if (e.bundleID) return *e.bundleID;
    return unknown;
}

bool matchesSearch(const WatchEvent& e, const QString& needle) {
    return containsLowered(nameOf(e), needle) || (e.bundleID && containsLowered(*e.bundleID, needle)) ||
           (e.detail && containsLowered(*e.detail, needle));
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
    bool contains(Date d) const { return d >= from && d < to; }
};

DayBounds boundsOf(QDate date, const QTimeZone& zone) {
    return {firstInstant(date, zone), firstInstant(date.addDays(1), zone)};
}

QDate calendarDay(Date d, const QTimeZone& zone) { return DateFormatter::inZone(d, zone).date(); }

void addSaturating(std::int64_t& sum, Micros d) {
    sum = d.count() > kMaxMicros - sum ? kMaxMicros : sum + d.count();
}

double totalSeconds(std::int64_t micros) { return double(micros) / 1e6; }

QString counted(qsizetype n, const QString& noun) {
    return QString::number(n) + QLatin1Char(' ') + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString HistoryQuery::displayName(const WatchEvent& e) { return nameOf(e); }

QString HistoryQuery::normalisedQuery(const QString& query) { return searchText(query); }

std::optional<Micros> HistoryQuery::measured(const WatchEvent& e) {
    if (!e.end || e.interrupted == true) return std::nullopt;
    if (*e.end <= e.start) return Micros(0);
    // end > start, so the difference fits unsigned; beyond what a signed count holds it saturates.
    const std::uint64_t diff =
        std::uint64_t(e.end->time_since_epoch().count()) - std::uint64_t(e.start.time_since_epoch().count());
    return Micros(std::int64_t(std::min<std::uint64_t>(diff, kMaxMicros)));
}

EventRefs HistoryQuery::filtered(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query) {
    const QString needle = searchText(query);
    EventRefs out;
    if (filter.kind() == HistoryFilter::Kind::all && needle.isEmpty()) out.reserve(events.size());
    for (const WatchEvent& e : events)
        if (passes(e, filter, needle)) out.append(&e);
    return out;
}

bool HistoryQuery::passes(const WatchEvent& e, const HistoryFilter& filter, const QString& needle) {
    return filter.admits(e) && (needle.isEmpty() || matchesSearch(e, needle));
}

QList<WatchEvent> HistoryQuery::values(const EventRefs& events) {
    QList<WatchEvent> out;
    out.reserve(events.size());
    for (const WatchEvent* e : events) out.append(*e);
    return out;
}

QList<DayGroup> HistoryQuery::groups(const EventRefs& events, const Fmt::Context& ctx) {
    QList<DayGroup> out;
    QList<DayBounds> bounds;          // beside `out`, index for index
    QHash<qint64, qsizetype> dayIndex; // Julian day → index into `out`
    qsizetype current = -1;
    for (const WatchEvent* e : events) {
        // Neighbours in the store's order mostly share a day: reuse its bounds before converting.
        if (current < 0 || !bounds[current].contains(e->start)) {
            const QDate date = calendarDay(e->start, ctx.zone);
            const auto found = dayIndex.constFind(date.toJulianDay());
            if (found != dayIndex.cend()) {
                current = *found;
            } else {
                const DayBounds b = boundsOf(date, ctx.zone);
                current = out.size();
                dayIndex.insert(date.toJulianDay(), current);
                bounds.append(b);
                out.append(DayGroup{b.from, {}});
            }
        }
        out[current].events.append(e);
    }
    std::sort(out.begin(), out.end(), [](const DayGroup& a, const DayGroup& b) { return a.day > b.day; });
    return out;
}

std::array<SensorTotal, 4> TodayUses::tiles() const {
    std::array<SensorTotal, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].sensor = kAllSensors[i];
        out[i].count = count[i];
        out[i].total = totalSeconds(std::int64_t(std::min<__int128>(micros[i], kMaxMicros)));
    }
    return out;
}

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

Date HistoryQuery::dayOf(Date at, const Fmt::Context& ctx) { return firstInstant(calendarDay(at, ctx.zone), ctx.zone); }

} // namespace kv
