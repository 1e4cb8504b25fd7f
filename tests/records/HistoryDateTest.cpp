/*
 * Pins the date text used in the history file: HistoryDate::format writes whole seconds in UTC,
 * and HistoryDate::parse reads that form and the same form with an explicit offset, refusing the
 * rest. The two are tested apart against fixed texts and then chained, so that an error made alike
 * in both directions cannot hide.
 */
#include "records/HistoryDate.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace std::chrono;

namespace {

// The time of day is added as plain durations on top of the calendar day, and the sum is in UTC.
// Years count as in the Gregorian calendar extended backwards, which lets the tables use year 5
// and year -1.
Date utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0, long long us = 0) {
    return Date(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + std::chrono::seconds(ss) + microseconds(us));
}

} // namespace

TEST(HistoryDate, WritesWholeSecondsInUtcWithZ) {
    struct Case {
        Date date;
        const char* text;
    };
    // Fractions are cut towards the past, which matters before 1970, where the count is negative:
    // half a second before the epoch must give 23:59:59, while cutting towards zero would give
    // 1970-01-01T00:00:00Z.
    const Case cases[] = {
        {utc(2025, 3, 14, 9, 26, 53), "2025-03-14T09:26:53Z"},
        {utc(2025, 3, 14, 9, 26, 53, 999'999), "2025-03-14T09:26:53Z"}, // fraction dropped, not rounded up
        {utc(1970, 1, 1), "1970-01-01T00:00:00Z"},
        {utc(1969, 12, 31, 23, 59, 59, 500'000), "1969-12-31T23:59:59Z"}, // before 1970: towards the past
        {utc(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59Z"},
        {utc(5, 6, 7, 8, 9, 10), "0005-06-07T08:09:10Z"},
        // Outside four-digit years the nearest end is written, so the file still reads back.
        {utc(10000, 1, 1), "9999-12-31T23:59:59Z"},
        {utc(-1, 12, 31), "0000-01-01T00:00:00Z"},
        {Date::max(), "9999-12-31T23:59:59Z"},
        {Date::min(), "0000-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryDate::format(c.date), QString::fromLatin1(c.text)) << c.text;
}

TEST(HistoryDate, ReadsUtcAndExplicitOffsets) {
    struct Case {
        const char* text;
        Date date;
    };
    // The offset is subtracted to reach UTC and may change the day or year: 01:00 at +05:30 is
    // 19:30 the day before, and 23:30 at -01:45 on 31 December is 01:15 on 1 January. The last row
    // lands beyond kLatest, so parse limits the written year and not the resulting instant; format
    // would write that instant as kLatest.
    const Case cases[] = {
        {"2025-03-14T09:26:53Z", utc(2025, 3, 14, 9, 26, 53)},
        {"2025-03-14T09:26:53+00:00", utc(2025, 3, 14, 9, 26, 53)},
        {"2025-03-14T09:26:53-00:00", utc(2025, 3, 14, 9, 26, 53)},
        {"2025-03-14T09:26:53+02:00", utc(2025, 3, 14, 7, 26, 53)},
        {"2025-03-14T01:00:00+05:30", utc(2025, 3, 13, 19, 30, 0)},
        {"2025-12-31T23:30:00-01:45", utc(2026, 1, 1, 1, 15, 0)},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29)},
        {"2000-02-29T00:00:00Z", utc(2000, 2, 29)},
        {"0000-01-01T00:00:00Z", HistoryDate::kEarliest},
        {"9999-12-31T23:59:59Z", HistoryDate::kLatest},
        {"9999-12-31T23:59:59-23:59", HistoryDate::kLatest + hours(23) + minutes(59)},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryDate::parse(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(HistoryDate, RejectsEveryOtherForm) {
    const char16_t* rejected[] = {
        u"",
        u"2025-03-14",
        u"2025-03-14T09:26:53",          // no zone
        u"2025-03-14T09:26:53.5Z",       // fraction of a second
        u"2025-03-14T09:26:53.000Z",
        u"2025-03-14T09:26:53.500+02:00",
        u"2025-03-14 09:26:53Z",         // blank for T
        u"2025-03-14t09:26:53Z",
        u"2025-03-14T09:26:53z",
        u" 2025-03-14T09:26:53Z",
        u"2025-03-14T09:26:53Z ",
        u"2025-03-14T09:26:53+0200",     // offset without colon
        u"2025-03-14T09:26:53+02",
        u"2025-03-14T09:26:53+24:00",
        u"2025-03-14T09:26:53+02:60",
        u"2025-03-14T09:26:53Z+02:00",
        u"20250314T092653Z",
        u"+2025-03-14T09:26:53Z",
        u"12025-03-14T09:26:53Z",
        u"2025-3-14T09:26:53Z",
        u"2025-13-01T00:00:00Z",
        u"2025-00-10T00:00:00Z",
        u"2025-03-00T00:00:00Z",
        u"2025-02-29T00:00:00Z",         // not a leap year
        u"1900-02-29T00:00:00Z",
        u"2025-04-31T00:00:00Z",
        u"2025-03-14T24:00:00Z",
        u"2025-03-14T09:60:00Z",
        u"2025-03-14T09:26:60Z",         // no leap seconds
        u"2025-03-14T-9:26:53Z",
        u"２０２５-03-14T09:26:53Z",     // digits other than ASCII
        u"2025-03-14T09:26:53\u00A0",
        u"1741944413",
    };
    for (const char16_t* text : rejected) {
        // The rows are UTF-16 literals so that full-width digits and the no-break space reach the
        // parser unchanged. A digit test that accepts any Unicode digit would let the former
        // through.
        const QString s = QString::fromUtf16(text);
        EXPECT_FALSE(HistoryDate::parse(s)) << s.toStdString();
    }
}

TEST(HistoryDate, WhatIsWrittenReadsBackAsTheWholeSecond) {
    // floor is needed for the 1969 date: one microsecond after 20:17:40 must give 20:17:40,
    // whereas duration_cast would move it to 20:17:41. The 2038 date is second 2^31, just beyond a
    // signed 32-bit count.
    for (const Date d : {utc(2025, 3, 14, 9, 26, 53, 250'000), utc(1969, 7, 20, 20, 17, 40, 1), utc(1, 1, 1),
                         utc(9999, 12, 31, 23, 59, 59, 999'999), utc(2038, 1, 19, 3, 14, 8)})
        EXPECT_EQ(HistoryDate::parse(HistoryDate::format(d)), floor<std::chrono::seconds>(d)) << HistoryDate::format(d).toStdString();
}
