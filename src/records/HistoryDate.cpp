/*
 * Converts dates to and from fixed-width UTC text with whole seconds. format and write share one
 * template, so the QString and the byte form cannot drift apart. Writing has a single shape ending
 * in Z, while parse also takes a numeric offset and brings the time back to UTC.
 */
#include "records/HistoryDate.h"

#include <algorithm>

namespace kv {

namespace {

using namespace std::chrono;

// Checks no ranges: parse validates every field before calling it.
constexpr Date fromCivil(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return Date(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + std::chrono::seconds(ss));
}

// Reads n ASCII digits at pos; -1 when any of them is not a digit.
int digits(QStringView s, qsizetype pos, int n) {
    // The caller guarantees that pos + n lies within the text; parse does so by checking the
    // length first.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

template <typename Char>
void putDigits(Char*& out, int v, int n) {
    // Fills from the right, so 7 in two places becomes "07", then moves `out` past the field. A
    // value with more than n digits would lose its leading ones.
    for (int i = n - 1; i >= 0; --i) {
        out[i] = Char('0' + v % 10);
        v /= 10;
    }
    out += n;
}

} // namespace

// The two bounds enclose the years that four digits can hold without a sign.
const Date HistoryDate::kEarliest = fromCivil(0, 1, 1, 0, 0, 0);
const Date HistoryDate::kLatest = fromCivil(9999, 12, 31, 23, 59, 59);

namespace {

template <typename Char>
void writeDate(Date d, Char* out) {
    // Clamping keeps the year to four digits. floor goes to the earlier second even before 1970,
    // where cutting off the fraction would round up: half a second before the epoch gives
    // 23:59:59.
    const auto secs = floor<std::chrono::seconds>(std::clamp(d, HistoryDate::kEarliest, HistoryDate::kLatest));
    // Flooring here too keeps the time of day from going negative for dates before 1970.
    const auto dayStart = floor<days>(secs);
    const year_month_day ymd(dayStart);
    const hh_mm_ss<std::chrono::seconds> hms(secs - dayStart);
    putDigits(out, int(ymd.year()), 4);
    *out++ = Char('-');
    putDigits(out, int(unsigned(ymd.month())), 2);
    *out++ = Char('-');
    putDigits(out, int(unsigned(ymd.day())), 2);
    *out++ = Char('T');
    putDigits(out, int(hms.hours().count()), 2);
    *out++ = Char(':');
    putDigits(out, int(hms.minutes().count()), 2);
    *out++ = Char(':');
    putDigits(out, int(hms.seconds().count()), 2);
    *out = Char('Z');
}

} // namespace

QString HistoryDate::format(Date d) {
    // The text starts uninitialised and writeDate fills exactly 20 characters, so kLength has to
    // agree with that.
    QString text(kLength, Qt::Uninitialized);
    writeDate(d, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// No terminating zero is written; `out` needs room for the 20 characters.
void HistoryDate::write(Date d, char* out) { writeDate(d, out); }

std::optional<Date> HistoryDate::parse(QStringView s) {
    // The two lengths are the Z form and the offset form. Every index below relies on this check.
    if (s.size() != 20 && s.size() != 25) return std::nullopt;
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':') return std::nullopt;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0) return std::nullopt;
    // A leap second written as 60 is refused.
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // Refuses month 0 or 13 and days the month lacks, such as 29 February outside a leap year.
    if (!ymd.ok()) return std::nullopt;

    int offsetMinutes = 0;
    if (s.size() == 20) {
        if (s[19] != u'Z') return std::nullopt;
    } else {
        const QChar sign = s[19];
        if ((sign != u'+' && sign != u'-') || s[22] != u':') return std::nullopt;
        const int oh = digits(s, 20, 2), om = digits(s, 23, 2);
        if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (sign == u'-' ? -1 : 1);
    }
    // The offset says how far the written time is ahead of UTC, so it is subtracted:
    // 10:30:00+02:00 has an offset of 120 minutes and becomes 08:30:00 UTC.
    return fromCivil(y, unsigned(mo), unsigned(d), h, mi, sec) - minutes(offsetMinutes);
}

} // namespace kv
