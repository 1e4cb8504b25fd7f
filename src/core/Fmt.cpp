/*
 * Turns seconds and dates into short display texts. Lengths are first made whole seconds and then
 * split by integer division, while dates are compared with today as calendar days in the context's
 * time zone. The overloads without a context use one system context, which the shared formatters
 * are also built from.
 */
#include "core/Fmt.h"

#include "platform/Clock.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace kv {

namespace {

// Whether `x` can be converted to a 64-bit integer without leaving its range. Non-finite values fail.
bool fitsInt64(double x) { return x >= -0x1p63 && x < 0x1p63; }

// Pads with a zero to two digits: 7 becomes 07.
QString twoDigits(std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The calendar day of `d` relative to today: 0 today, -1 yesterday, anything else otherwise.
qint64 daysFromToday(Date d, const Fmt::Context& ctx) {
    // Both dates are taken in the same zone, so one minute before midnight is already yesterday
    // one minute after it.
    const QDate date = DateFormatter::inZone(d, ctx.zone).date();
    const QDate today = DateFormatter::inZone(ctx.clock->now(), ctx.zone).date();
    return today.daysTo(date);
}

} // namespace

const Fmt::Context& Fmt::systemContext() {
    // Made at the first call and kept for the life of the program.
    static const Context ctx{&Clock::system(), QLocale::system(), QTimeZone::systemTimeZone()};
    return ctx;
}

QString Fmt::duration(double seconds) {
    // A value no integer can hold (callers pass differences of two dates, which never are) reads as 0.
    const std::int64_t s = fitsInt64(seconds) ? std::int64_t(std::lround(seconds)) : 0;
    // Rounding came first, so 59.6 is already 60 here and reads 1m 00s. Negative lengths also end
    // here: -90 reads -90s.
    if (s <= 59) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) return QString::number(s / 60) + QStringLiteral("m ") + twoDigits(s % 60) + QLatin1Char('s');
    // Leftover seconds are dropped, not rounded: 7199 reads 1h 59m.
    return QString::number(s / 3600) + QStringLiteral("h ") + twoDigits(s % 3600 / 60) + QLatin1Char('m');
}

QString Fmt::clock(double seconds) {
    std::int64_t s = fitsInt64(seconds) ? std::int64_t(seconds) : 0;
    if (s < 0) s = 0;
    if (s >= 3600)
        return QString::number(s / 3600) + QLatin1Char(':') + twoDigits(s % 3600 / 60) + QLatin1Char(':') +
               twoDigits(s % 60);
    return QString::number(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString Fmt::day(Date d) { return day(d, systemContext()); }

QString Fmt::day(Date d, const Context& ctx) {
    switch (daysFromToday(d, ctx)) {
    case 0: return QStringLiteral("Today");
    case -1: return QStringLiteral("Yesterday");
    // Days to come land here too, so tomorrow shows as a date.
    default: return DateFormatter(kDayPattern, ctx.locale, ctx.zone).format(d);
    }
}

QString Fmt::when(Date d) { return when(d, systemContext()); }

QString Fmt::when(Date d, const Context& ctx) {
    const DateFormatter time(kTimePattern, ctx.locale, ctx.zone);
    // Yesterday gets no word of its own here, unlike in day().
    if (daysFromToday(d, ctx) == 0) return time.format(d);
    return DateFormatter(kShortDayPattern, ctx.locale, ctx.zone).format(d) + QStringLiteral(" \u00B7 ") +
           time.format(d);
}

const DateFormatter& Fmt::timeFormatter() {
    static const DateFormatter f(kTimePattern, systemContext().locale, systemContext().zone);
    return f;
}

const DateFormatter& Fmt::secondsFormatter() {
    static const DateFormatter f(kSecondsPattern, systemContext().locale, systemContext().zone);
    return f;
}

} // namespace kv
