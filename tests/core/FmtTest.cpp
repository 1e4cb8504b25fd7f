/*
 * Checks the exact text that Fmt gives for spans of seconds and for dates. Rows of NumberCase run
 * through Fmt::duration, which rounds, and Fmt::clock, which cuts the fraction off, each with rows
 * for values beyond the integer range. The date tests build instants with at() and format them
 * through a Fmt::Context, which joins a clock that stands still, a locale and a zone. The results
 * there do not depend on the machine's own time or zone.
 */
#include "core/Fmt.h"
#include "support/ManualClock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using namespace kv;
using namespace kv::test;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kMax = std::numeric_limits<double>::max();

struct NumberCase {
    double seconds;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.seconds << " gives " << c.text; }

// A wall-clock moment in a zone `offset` seconds east of UTC.
Date at(QDate day, QTime time, int offset) {
    // The fixed offset makes the result independent of the machine's zone: 00:30 on 14 March at
    // 7200 seconds east becomes 22:30 UTC on 13 March.
    const qint64 ms = QDateTime(day, time, QTimeZone(offset)).toMSecsSinceEpoch();
    return Date(std::chrono::milliseconds(ms));
}

constexpr int kPlus2 = 2 * 3600;
const QDate kToday(2025, 3, 14); // a Friday

} // namespace

class FmtDuration : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FmtDuration, RoundsHalvesAwayFromZero) { EXPECT_EQ(Fmt::duration(GetParam().seconds), GetParam().text); }

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
// wrongly give 1. Negative zero must not show a sign, and -3600 shows that negative spans are not
// split into minutes and hours.
INSTANTIATE_TEST_SUITE_P(
    Seconds, FmtDuration,
    ::testing::Values(NumberCase{0, "0s"}, NumberCase{-0.0, "0s"}, NumberCase{0.49999999999999994, "0s"},
                      NumberCase{0.5, "1s"}, NumberCase{-0.5, "-1s"}, NumberCase{2.5, "3s"}, NumberCase{-2.5, "-3s"},
                      NumberCase{-2.6, "-3s"}, NumberCase{45, "45s"}, NumberCase{59.4, "59s"},
                      NumberCase{-3600, "-3600s"}));

// Rounding comes before the choice of unit: 59.5 becomes 60 and reads "1m 00s", 3599.6 becomes
// 3600 and reads "1h 00m". Once hours are shown the seconds are cut, not rounded, so 7199 stays at
// 59 minutes. Hours run on past a day: 90061 is 25h 01m.
INSTANTIATE_TEST_SUITE_P(
    MinutesAndHours, FmtDuration,
    ::testing::Values(NumberCase{59.5, "1m 00s"}, NumberCase{65, "1m 05s"}, NumberCase{187, "3m 07s"},
                      NumberCase{3599, "59m 59s"}, NumberCase{3599.4, "59m 59s"}, NumberCase{3599.6, "1h 00m"},
                      NumberCase{3725, "1h 02m"}, NumberCase{7199, "1h 59m"}, NumberCase{90061, "25h 01m"},
                      NumberCase{9.2e18, "2555555555555555h 33m"}));

// Values no integer can hold never reach a conversion; they read as 0.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, FmtDuration,
    ::testing::Values(NumberCase{kNaN, "0s"}, NumberCase{kInf, "0s"}, NumberCase{-kInf, "0s"}, NumberCase{0x1p63, "0s"},
                      NumberCase{1e19, "0s"}, NumberCase{-1e19, "0s"}, NumberCase{kMax, "0s"}, NumberCase{-kMax, "0s"},
                      NumberCase{-0x1p63, "-9223372036854775808s"}));

class FmtClock : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FmtClock, DropsTheFraction) { EXPECT_EQ(Fmt::clock(GetParam().seconds), GetParam().text); }

// Minutes get a leading zero only behind an hour: 65 is "1:05", 3725 is "1:02:05". 59.9 stays
// "0:59", where a duration would round up to a minute. Negative values stop at "0:00".
INSTANTIATE_TEST_SUITE_P(
    Seconds, FmtClock,
    ::testing::Values(NumberCase{0, "0:00"}, NumberCase{7, "0:07"}, NumberCase{59.9, "0:59"}, NumberCase{65, "1:05"},
                      NumberCase{754, "12:34"}, NumberCase{3599, "59:59"}, NumberCase{3599.99, "59:59"},
                      NumberCase{3600, "1:00:00"}, NumberCase{3725, "1:02:05"}, NumberCase{36000, "10:00:00"},
                      NumberCase{360000, "100:00:00"}, NumberCase{-0.5, "0:00"}, NumberCase{-4, "0:00"},
                      NumberCase{-1e18, "0:00"}));

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, FmtClock,
    ::testing::Values(NumberCase{kNaN, "0:00"}, NumberCase{kInf, "0:00"}, NumberCase{-kInf, "0:00"},
                      NumberCase{0x1p63, "0:00"}, NumberCase{1e300, "0:00"}, NumberCase{-kMax, "0:00"}));

class FmtDates : public ::testing::Test {
protected:
    // 10:00 at UTC+2 is 08:00 UTC. The context below keeps a pointer to this clock, so the clock
    // is declared first and outlives it.
    ManualClock clock{at(kToday, QTime(10, 0), kPlus2)};
    Fmt::Context english{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone(kPlus2)};
};

TEST_F(FmtDates, DayNamesTodayAndYesterdayByTheCalendarOfTheZone) {
    EXPECT_EQ(Fmt::day(at(kToday, QTime(0, 1), kPlus2), english), "Today");
    EXPECT_EQ(Fmt::day(at(kToday, QTime(23, 59, 59), kPlus2), english), "Today");
    EXPECT_EQ(Fmt::day(at(kToday.addDays(-1), QTime(23, 59), kPlus2), english), "Yesterday");
    EXPECT_EQ(Fmt::day(at(kToday.addDays(-1), QTime(0, 0), kPlus2), english), "Yesterday");
    // One millisecond earlier than the first instant of yesterday, so the weekday form begins
    // here.
    EXPECT_EQ(Fmt::day(at(kToday.addDays(-2), QTime(23, 59, 59, 999), kPlus2), english), "Wed 12 Mar");
    EXPECT_EQ(Fmt::day(at(kToday.addDays(1), QTime(0, 0), kPlus2), english), "Sat 15 Mar");
    // Same day and month as today: the year has to be part of the comparison, although the text
    // does not show it.
    EXPECT_EQ(Fmt::day(at(QDate(2024, 3, 14), QTime(10, 0), kPlus2), english), "Thu 14 Mar") << "a year ago";

    // 00:30 today at UTC+2 is still yesterday in UTC, where it is 08:00 now.
    const Date earlyToday = at(kToday, QTime(0, 30), kPlus2);
    Fmt::Context utc = english;
    utc.zone = QTimeZone(0);
    EXPECT_EQ(Fmt::day(earlyToday, utc), "Yesterday");
}

TEST_F(FmtDates, WhenShowsTheTimeTodayAndTheDayOtherwise) {
    EXPECT_EQ(Fmt::when(at(kToday, QTime(9, 26, 53), kPlus2), english), "9:26 AM");
    EXPECT_EQ(Fmt::when(at(kToday, QTime(0, 5), kPlus2), english), "12:05 AM");
    EXPECT_EQ(Fmt::when(at(kToday, QTime(12, 0), kPlus2), english), "12:00 PM");
    EXPECT_EQ(Fmt::when(at(kToday.addDays(-1), QTime(21, 5), kPlus2), english), "13 Mar \u00B7 9:05 PM");
    EXPECT_EQ(Fmt::when(at(QDate(2024, 12, 31), QTime(23, 59), kPlus2), english), "31 Dec \u00B7 11:59 PM");
}

TEST_F(FmtDates, OnlyNamesAndTheDayPeriodFollowTheLocale) {
    // German and British English use a 24-hour clock; the time of day still reads with 12 hours.
    for (const QLocale& loc : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale(QLocale::Japanese, QLocale::Japan)}) {
        const Fmt::Context ctx{&clock, loc, QTimeZone(kPlus2)};
        const Date evening = at(kToday.addDays(-2), QTime(21, 5, 9), kPlus2);
        const QString pm = loc.pmText();
        // The expected names come from QLocale because their spelling depends on its locale data;
        // 12 March 2025 is a Wednesday, hence day 3 and month 3.
        EXPECT_EQ(Fmt::day(evening, ctx), loc.dayName(3, QLocale::ShortFormat) + " 12 " + loc.monthName(3, QLocale::ShortFormat))
            << qPrintable(loc.name());
        EXPECT_EQ(Fmt::when(evening, ctx), "12 " + loc.monthName(3, QLocale::ShortFormat) + " \u00B7 9:05 " + pm)
            << qPrintable(loc.name());
        EXPECT_EQ(DateFormatter(Fmt::kSecondsPattern, loc, ctx.zone).format(evening), "9:05:09 " + pm) << qPrintable(loc.name());
    }
}

TEST_F(FmtDates, TimesDropSubSecondDigitsAlsoBeforeTheEpoch) {
    const DateFormatter seconds(Fmt::kSecondsPattern, english.locale, QTimeZone(0));
    EXPECT_EQ(seconds.format(Date(std::chrono::microseconds(999'999))), "12:00:00 AM");
    // One microsecond before the epoch belongs to the second that began at -1, so it reads
    // 11:59:59 PM. Dividing with truncation toward zero would give second 0 and 12:00:00 AM.
    EXPECT_EQ(seconds.format(Date(std::chrono::microseconds(-1))), "11:59:59 PM");
    EXPECT_EQ(DateFormatter(Fmt::kTimePattern, english.locale, QTimeZone(0)).format(Date(std::chrono::seconds(-60))),
              "11:59 PM");
}

TEST(Fmt, SharedFormattersUseFixedTwelveHourPatterns) {
    EXPECT_EQ(Fmt::timeFormatter().pattern(), Fmt::kTimePattern);
    EXPECT_EQ(Fmt::secondsFormatter().pattern(), Fmt::kSecondsPattern);
    const QString t = Fmt::secondsFormatter().format(Clock::system().now());
    // The time is the real one, so the test can check no more than the shape of the text.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(R"(\d{1,2}:\d\d:\d\d \S+)")).match(t).hasMatch())
        << qPrintable(t);
    EXPECT_EQ(&Fmt::timeFormatter(), &Fmt::timeFormatter()) << "made once";
}
