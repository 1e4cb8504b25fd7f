/*
 * Builds small lists of events by hand and checks what HistoryQuery makes of them: which ones a
 * chip and a search text let through, the name shown, the cut into calendar days, the figures and
 * the measured length. Grouping and figures take pointers to events, got by passing a list through
 * `filtered`, so that list must live unchanged while they are read. Where a test tells events
 * apart, it does so by a label kept in one map for the whole run, keyed by id. The clock, zones
 * and locales are fixed, so the machine's own date and settings do not alter the outcome.
 */
#include "history/HistoryQuery.h"
#include "support/ManualClock.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kv;
using namespace kv::test;

// Kept in the global namespace, where googletest's lookup by argument type finds it for
// QStringList; the text then appears in failure messages.
void PrintTo(const QStringList& l, std::ostream* os) { *os << "[" << qPrintable(l.join(u',')) << "]"; }

namespace {

using Seconds = std::chrono::seconds;

const QTimeZone kBerlin("Europe/Berlin");
// Set by hand so that expected texts such as "1,234" and "1.234" do not depend on the machine's
// locale.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A wall-clock moment in `zone`.
Date at(QDate day, QTime time, const QTimeZone& zone = kBerlin) {
    // Clock changes leave some wall-clock times out, so the moment is checked. A failed EXPECT is
    // recorded and the function still returns a value.
    const QDateTime dt(day, time, zone);
    EXPECT_TRUE(dt.isValid());
    return Date(std::chrono::milliseconds(dt.toMSecsSinceEpoch()));
}

// The test's own label of each event, kept beside it so that no searched field carries it.
QHash<QUuid, QString>& labels() {
    static QHash<QUuid, QString> map;
    return map;
}

WatchEvent event(const QString& name, Date start) {
    WatchEvent e;
    // The id is derived from the name, so equal names give equal ids: the label map then holds one
    // entry for them, and a name must not be used twice within a test that tells events apart by
    // label.
    e.id = QUuid::createUuidV5(QUuid(), name);
    labels().insert(e.id, name);
    e.start = start;
    return e;
}

QStringList names(const EventRefs& events) {
    QStringList out;
    for (const WatchEvent* e : events) out.append(labels().value(e->id, QStringLiteral("?")));
    return out;
}

// Every event of a list, as the filter hands them on when nothing is left out.
EventRefs refs(const QList<WatchEvent>& events) { return HistoryQuery::filtered(events, HistoryFilter::all(), QString()); }

} // namespace

class HistorySearch : public ::testing::Test {
protected:
    HistorySearch() {
        const Date t = at(QDate(2024, 5, 10), QTime(12, 0));
        // Latest start first, as the store keeps them.
        auto add = [&](const char* name, auto&& fill) {
            WatchEvent e = event(name, t - Seconds(60 * store.size()));
            fill(e);
            store.append(e);
        };
        add("camo", [](WatchEvent& e) {
            e.sensor = Sensor::camera;
            e.appName = QStringLiteral("Camo Studio");
            e.title = QStringLiteral("Secretword");
            e.bundleID = QStringLiteral("com.reincubate.camo");
        });
        // With no app name or title, its bundle id is the name shown, and its detail is what the
        // search for "cam" finds.
        add("webcam", [](WatchEvent& e) {
            e.sensor = Sensor::mic;
            e.bundleID = QStringLiteral("org.Example.Recorder");
            e.detail = QStringLiteral("webcam");
        });
        add("nameless", [](WatchEvent& e) { e.sensor = Sensor::location; });
        add("lid", [](WatchEvent& e) {
            e.device = DeviceKind::lid;
            e.title = QStringLiteral("Lid opened");
            e.whileAway = true;
        });
        add("shot", [](WatchEvent& e) {
            e.device = DeviceKind::screenshot;
            e.title = QStringLiteral("Screenshot saved");
        });
        add("recording", [](WatchEvent& e) {
            e.device = DeviceKind::screenRecordingFile;
            e.title = QStringLiteral("Possible screen recording saved");
        });
        // Not marked as seen while away, yet the device chip takes it like "lid".
        add("keys", [](WatchEvent& e) {
            e.device = DeviceKind::keyboard;
            e.title = QStringLiteral("Keyboard used");
        });
        add("zoom", [](WatchEvent& e) {
            e.sensor = Sensor::screen;
            e.appName = QStringLiteral("\u00C9CRAN Zoom");
            e.detail = QStringLiteral("zoom\nline2");
        });
        add("kelvin", [](WatchEvent& e) {
            e.sensor = Sensor::mic;
            e.appName = QStringLiteral("\u212Aelvin Lab"); // KELVIN SIGN lower-cases to k
        });
    }

    QStringList find(const HistoryFilter& filter, const QString& query) const {
        return names(HistoryQuery::filtered(store, filter, query));
    }

    QList<WatchEvent> store;
};

TEST_F(HistorySearch, ChipsAndSearchText) {
    struct Case {
        HistoryFilter filter;
        QString query;
        QStringList found;
    };
    const QStringList everything{"camo", "webcam", "nameless", "lid", "shot", "recording", "keys", "zoom", "kelvin"};
    // The search text loses blanks and tabs at both ends, the wide and no-break spaces included,
    // and case does not matter: " CAM " becomes "cam" and finds "Camo Studio" and the detail
    // "webcam". The Kelvin sign becomes k, which also stands in "Unknown" and "Keyboard used".
    // Chip and text must both match, so "zoom" under the camera chip finds nothing.
    const Case cases[] = {
        {HistoryFilter::all(), "", everything},
        {HistoryFilter::all(), " \t \u00A0\u3000", everything},
        {HistoryFilter::all(), " CAM ", {"camo", "webcam"}},
        {HistoryFilter::all(), "uNkNoWn", {"nameless"}},
        {HistoryFilter::all(), "secretword", {}}, // a title behind an app name is not searched
        {HistoryFilter::all(), "OPENED", {"lid"}},
        {HistoryFilter::all(), "org.example", {"webcam"}},
        {HistoryFilter::all(), "\u00E9cran", {"zoom"}},
        {HistoryFilter::all(), "\u00A0zoom\t", {"zoom"}},
        {HistoryFilter::all(), "\nline2", {"zoom"}}, // line breaks are not trimmed
        {HistoryFilter::all(), "zoom\n", {"zoom"}},
        {HistoryFilter::all(), "zoom\n\n", {}},
        {HistoryFilter::all(), "KELVIN", {"kelvin"}},
        {HistoryFilter::all(), "\u212A", {"nameless", "keys", "kelvin"}}, // the search text is lower-cased as well
        {HistoryFilter::device(), "", {"lid", "keys"}},
        {HistoryFilter::screenshot(), "", {"shot", "recording"}},
        {HistoryFilter::screenshot(), "RECORDING", {"recording"}},
        {HistoryFilter::sensor(Sensor::camera), "", {"camo"}},
        {HistoryFilter::sensor(Sensor::location), "unknown", {"nameless"}},
        {HistoryFilter::sensor(Sensor::camera), "zoom", {}},
        {HistoryFilter::sensor(Sensor::screen), "", {"zoom"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.filter, c.query), c.found) << "query \"" << qPrintable(c.query) << "\" under chip "
                                                    << int(c.filter.kind());
}

// Texts beyond ASCII are lower-cased letter by letter without a copy of the text: for every letter
// there is, that gives what QString::toLower gives (the one letter lower-cased to two included).
TEST(HistoryQuery, SearchLowerCasesEveryLetterAsQtDoes) {
    WatchEvent e;
    int wrong = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        // Surrogate halves are no characters of their own, and unassigned code points have no
        // letter to compare.
        if ((c >= 0xD800 && c <= 0xDFFF) || QChar::category(c) == QChar::Other_NotAssigned) continue;
        // A letter on each side shows that the comparison stays in step after the tested one, also
        // where its lower-case form is longer than itself.
        e.appName = QStringLiteral("\u00C5") + QString::fromUcs4(&c, 1) + QStringLiteral("Z");
        // The count goes up for each letter that fails, but just the first four are reported by
        // name, so a broad failure does not flood the output.
        if (!HistoryQuery::passes(e, HistoryFilter::all(), e.appName->toLower()) && ++wrong < 5)
            ADD_FAILURE() << "U+" << std::hex << std::uint32_t(c);
    }
    EXPECT_EQ(wrong, 0);
}

// Fields are filled from the weakest to the strongest, so each new one must take over from the
// last: bundle id, then title, then app name.
TEST(HistoryQuery, DisplayNameFallsBackInOrder) {
    WatchEvent e;
    EXPECT_EQ(HistoryQuery::displayName(e), "Unknown");
    e.bundleID = QStringLiteral("com.example");
    EXPECT_EQ(HistoryQuery::displayName(e), "com.example");
    e.title = QStringLiteral("Title");
    EXPECT_EQ(HistoryQuery::displayName(e), "Title");
    // Sets the optional to an empty string, which is not the same as having no app name.
    e.appName = QString();
    EXPECT_EQ(HistoryQuery::displayName(e), "") << "a present app name wins even when empty";
}

// Grouping by calendar day in the zone of the context, also across clock changes.
class HistoryDays : public ::testing::Test {
protected:
    ManualClock clock{at(QDate(2024, 10, 27), QTime(12, 0))};
    // Holds a pointer to the clock above, so setting the clock changes the context's time as well,
    // and the clock must live as long as the context.
    Fmt::Context berlin{&clock, kEnglish, kBerlin};

    struct Day {
        Date day;
        QStringList events;
        bool operator==(const Day&) const = default;
    };
    QList<Day> days(const QList<WatchEvent>& events, const Fmt::Context& ctx) const {
        QList<Day> out;
        for (const DayGroup& g : HistoryQuery::groups(refs(events), ctx)) {
            EXPECT_FALSE(g.events.isEmpty());
            out.append({g.day, names(g.events)});
        }
        return out;
    }
};

TEST_F(HistoryDays, ShortAndLongDaysAreOneGroupEach) {
    // Berlin's clocks go forward on 31 Mar 2024 (a 23-hour day) and back on 27 Oct 2024 (25 hours).
    const QDate spring(2024, 3, 31), autumn(2024, 10, 27);
    // Each changed day has an event at 0:30 and one at 23:30. A day of a fixed 24 hours would fail
    // on both: 23:30 in autumn lies 24.5 hours after midnight, and 0:30 after the spring day just
    // 23.5.
    const QList<WatchEvent> events{
        event("autumnNext", at(autumn.addDays(1), QTime(0, 30))), event("autumnLate", at(autumn, QTime(23, 30))),
        event("autumnEarly", at(autumn, QTime(0, 30))),          event("autumnBefore", at(autumn.addDays(-1), QTime(23, 30))),
        event("springNext", at(spring.addDays(1), QTime(0, 30))), event("springLate", at(spring, QTime(23, 30))),
        event("springEarly", at(spring, QTime(0, 30))),          event("springBefore", at(spring.addDays(-1), QTime(23, 30))),
    };
    const QList<Day> expected{
        {at(autumn.addDays(1), QTime(0, 0)), {"autumnNext"}},
        {at(autumn, QTime(0, 0)), {"autumnLate", "autumnEarly"}},
        {at(autumn.addDays(-1), QTime(0, 0)), {"autumnBefore"}},
        {at(spring.addDays(1), QTime(0, 0)), {"springNext"}},
        {at(spring, QTime(0, 0)), {"springLate", "springEarly"}},
        {at(spring.addDays(-1), QTime(0, 0)), {"springBefore"}},
    };
    EXPECT_EQ(days(events, berlin), expected);
    // The long day's first instant is 22:00 UTC the day before, two hours before UTC midnight.
    EXPECT_EQ(expected[1].day, Date(std::chrono::sys_days(std::chrono::year(2024) / 10 / 27)) - std::chrono::hours(2));
}

TEST_F(HistoryDays, ADayWithoutMidnightStartsAtItsFirstHour) {
    // Santiago's clocks jump from 00:00 to 01:00 on 8 Sep 2024.
    const QTimeZone santiago("America/Santiago");
    const Fmt::Context ctx{&clock, kEnglish, santiago};
    const QDate day(2024, 9, 8);
    const QList<WatchEvent> events{event("late", at(day, QTime(23, 0), santiago)),
                                   event("first", at(day, QTime(1, 0), santiago)),
                                   event("before", at(day.addDays(-1), QTime(23, 59, 59), santiago))};
    // The group's day is 01:00, the first time that day has, not a midnight that the clocks
    // skipped.
    const QList<Day> expected{{at(day, QTime(1, 0), santiago), {"late", "first"}},
                              {at(day.addDays(-1), QTime(0, 0), santiago), {"before"}}};
    EXPECT_EQ(days(events, ctx), expected);
    // 01:00 at three hours behind UTC is 04:00 UTC, the moment at which 00:00 at four hours behind
    // would have come.
    EXPECT_EQ(expected[0].day, Date(std::chrono::sys_days(std::chrono::year(2024) / 9 / 8)) + std::chrono::hours(4));
}

TEST_F(HistoryDays, AnEventBelongsToTheDayItStarted) {
    const QDate day(2024, 10, 26);
    WatchEvent overnight = event("overnight", at(day, QTime(23, 50)));
    overnight.end = at(day.addDays(1), QTime(0, 20));
    // The last microsecond of a day and the first of the next.
    const Date midnight = at(day.addDays(1), QTime(0, 0));
    // Midnight itself opens the new day, and one microsecond less still belongs to the old one.
    const QList<WatchEvent> events{event("next", midnight), event("lastMicro", midnight - Micros(1)), overnight};
    EXPECT_EQ(days(events, berlin), (QList<Day>{{midnight, {"next"}}, {at(day, QTime(0, 0)), {"lastMicro", "overnight"}}}));
}

TEST_F(HistoryDays, AnyInputOrderGivesNewestDayFirstAndKeepsOrderWithinADay) {
    QList<WatchEvent> events;
    const QDate first(2024, 1, 1);
    for (int d = 0; d < 40; ++d)
        for (int k = 0; k < 3; ++k)
            events.append(event(QStringLiteral("%1/%2").arg(d).arg(k), at(first.addDays(d), QTime(3 + 7 * k, 0))));
    std::mt19937 rng(42);
    std::shuffle(events.begin(), events.end(), rng);

    // The groups keep pointers into `events`, so the list must stay as it is until they have been
    // read.
    const QList<DayGroup> groups = HistoryQuery::groups(refs(events), berlin);
    ASSERT_EQ(groups.size(), 40);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const int d = 39 - int(i);
        EXPECT_EQ(groups[i].day, at(first.addDays(d), QTime(0, 0)));
        // The expected order is read off the shuffled list itself. The slash in the prefix keeps
        // day 1 from taking in "11/0".
        QStringList inInputOrder;
        for (const WatchEvent& e : events)
            if (labels().value(e.id).startsWith(QString::number(d) + u'/')) inInputOrder.append(labels().value(e.id));
        EXPECT_EQ(names(groups[i].events), inInputOrder);
    }
}

class HistoryStatsTest : public ::testing::Test {
protected:
    const QDate today{2024, 10, 27}; // Berlin's 25-hour day
    ManualClock clock{at(today, QTime(12, 0))};
    Fmt::Context english{&clock, kEnglish, kBerlin};

    // No length makes a live use. The interrupted flag has three states, unset, false and true,
    // and unset is the default.
    WatchEvent use(Sensor s, Date start, std::optional<Micros> length, std::optional<bool> interrupted = std::nullopt) {
        WatchEvent e = event("use", start);
        e.sensor = s;
        if (length) e.end = start + *length;
        e.interrupted = interrupted;
        return e;
    }

    // A wrong variant is recorded as a failure and an empty row returned, so that std::get cannot
    // throw and the comparison in the caller still runs.
    static SummaryRow row(const HistoryStats& s) {
        EXPECT_TRUE(std::holds_alternative<SummaryRow>(s));
        return std::holds_alternative<SummaryRow>(s) ? std::get<SummaryRow>(s) : SummaryRow{};
    }
};

TEST_F(HistoryStatsTest, AllShowsTodaysTotalsPerSensor) {
    const Micros s10 = Seconds(10), halfSecond = Micros(500'000);
    // Uses are in or out by the day they start: one at exact midnight is in, one at 23:50 the day
    // before is out though it runs into today.
    const QList<WatchEvent> events{
        use(Sensor::mic, at(today.addDays(1), QTime(0, 30)), s10),   // tomorrow
        use(Sensor::mic, at(today, QTime(23, 30)), s10),             // the 25th hour's neighbour
        use(Sensor::mic, at(today, QTime(12, 0)), std::nullopt),     // live: counted, adds nothing
        use(Sensor::mic, at(today, QTime(11, 0)), s10, true),        // interrupted: the same
        use(Sensor::mic, at(today, QTime(10, 0)), s10 + s10 + halfSecond, false),
        use(Sensor::camera, at(today, QTime(9, 0)), -s10),           // ends before it starts: adds 0
        use(Sensor::screen, at(today, QTime(0, 0)), Seconds(100)),
        use(Sensor::camera, at(today.addDays(-1), QTime(23, 50)), Seconds(30 * 60)), // yesterday, into today
    };
    WatchEvent device = event("lid", at(today, QTime(8, 0)));
    device.device = DeviceKind::lid;
    device.end = device.start + s10;

    // The joined list is a temporary that lasts until the end of this statement, long enough for
    // the pointers that stats reads.
    const HistoryStats stats = HistoryQuery::stats(refs(events + QList<WatchEvent>{device}), HistoryFilter::all(), english);
    ASSERT_TRUE((std::holds_alternative<std::array<SensorTotal, 4>>(stats)));
    const auto& tiles = std::get<std::array<SensorTotal, 4>>(stats);
    // Mic has four uses today and 10 + 20.5 = 30.5 seconds, as the live and the interrupted one
    // add no length.
    EXPECT_EQ(tiles[0], (SensorTotal{Sensor::mic, 4, 30.5}));
    EXPECT_EQ(tiles[1], (SensorTotal{Sensor::camera, 1, 0}));
    EXPECT_EQ(tiles[2], (SensorTotal{Sensor::location, 0, 0}));
    EXPECT_EQ(tiles[3], (SensorTotal{Sensor::screen, 1, 100}));

    // Just before midnight, the 23:50 start is today's and the 00:30 one is not yet.
    clock.setNow(at(today.addDays(-1), QTime(23, 59)));
    const HistoryStats atMidnight = HistoryQuery::stats(refs(events), HistoryFilter::all(), english);
    const auto& yesterday = std::get<std::array<SensorTotal, 4>>(atMidnight);
    // The use runs from 23:50 to 0:20 and counts with its full 30 minutes, 1800 seconds, on the
    // day it started.
    EXPECT_EQ(yesterday[1], (SensorTotal{Sensor::camera, 1, 1800}));
    EXPECT_EQ(yesterday[0].count, 0);
}

TEST_F(HistoryStatsTest, OneSensorCountsEveryDay) {
    const HistoryFilter camera = HistoryFilter::sensor(Sensor::camera);
    EXPECT_EQ(row(HistoryQuery::stats(refs({}), camera, english)), (SummaryRow{camera, "Camera total", "0 times", "0s"}));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the seconds are dropped beside an hour.
    const WatchEvent old = use(Sensor::camera, at(today.addDays(-20), QTime(9, 0)), Seconds(3725));
    EXPECT_EQ(row(HistoryQuery::stats(refs(QList<WatchEvent>{old}), camera, english)), (SummaryRow{camera, "Camera total", "1 time", "1h 02m"}));
    // The live and the interrupted use raise the count to three and leave the total as it was.
    const QList<WatchEvent> three{use(Sensor::camera, at(today, QTime(9, 0)), std::nullopt),
                                  use(Sensor::camera, at(today, QTime(8, 0)), Seconds(5), true), old};
    EXPECT_EQ(row(HistoryQuery::stats(refs(three), camera, english)), (SummaryRow{camera, "Camera total", "3 times", "1h 02m"}));
    EXPECT_EQ(row(HistoryQuery::stats(refs({}), HistoryFilter::sensor(Sensor::mic), english)).label, "Mic total");
}

TEST_F(HistoryStatsTest, DevicesAndCapturesShowTheNewestDay) {
    const HistoryFilter device = HistoryFilter::device(), captures = HistoryFilter::screenshot();
    // With no newest event there is no day to name, so a dash stands in its place; captures show a
    // bare number.
    EXPECT_EQ(row(HistoryQuery::stats(refs({}), device, english)), (SummaryRow{device, "Device activity while away", "0 events", "\u2014"}));
    EXPECT_EQ(row(HistoryQuery::stats(refs({}), captures, english)), (SummaryRow{captures, "Saved captures", "0", "\u2014"}));

    const QList<WatchEvent> one{event("lid", at(today.addDays(-1), QTime(7, 0)))};
    EXPECT_EQ(row(HistoryQuery::stats(refs(one), device, english)).count, "1 event");
    EXPECT_EQ(row(HistoryQuery::stats(refs(one), device, english)).total, "Yesterday");
    // Given oldest first: the day shown is taken from the first event, without a search for the
    // latest start.
    const QList<WatchEvent> two{event("a", at(today.addDays(-3), QTime(7, 0))), event("b", at(today, QTime(7, 0)))};
    EXPECT_EQ(row(HistoryQuery::stats(refs(two), device, english)), (SummaryRow{device, "Device activity while away", "2 events", "Thu 24 Oct"}))
        << "the first of the list is the newest";

    const QList<WatchEvent> many(1234, event("shot", at(today, QTime(6, 0))));
    EXPECT_EQ(row(HistoryQuery::stats(refs(many), captures, english)), (SummaryRow{captures, "Saved captures", "1,234", "Today"}));
    const Fmt::Context german{&clock, kGerman, kBerlin};
    EXPECT_EQ(row(HistoryQuery::stats(refs(many), captures, german)).count, "1.234");
}

TEST(HistoryQuery, MeasuredLengthOfAnEvent) {
    WatchEvent e;
    e.start = Date(Seconds(100));
    EXPECT_EQ(HistoryQuery::measured(e), std::nullopt) << "live";
    e.end = e.start + Seconds(5);
    EXPECT_EQ(HistoryQuery::measured(e), Micros(5'000'000));
    e.interrupted = false;
    EXPECT_EQ(HistoryQuery::measured(e), Micros(5'000'000));
    // An interrupted use has no measured length even though its end is set.
    e.interrupted = true;
    EXPECT_EQ(HistoryQuery::measured(e), std::nullopt);
    e.interrupted.reset();
    e.end = e.start - Seconds(5);
    EXPECT_EQ(HistoryQuery::measured(e), Micros(0));
    // The widest possible span saturates instead of wrapping.
    e.start = Date::min();
    e.end = Date::max();
    EXPECT_EQ(HistoryQuery::measured(e), Micros::max());
}
