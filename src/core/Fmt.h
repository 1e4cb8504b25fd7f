#pragma once
// The short texts every view shows for lengths of time, running clocks, days and moments.
// Times of day always use 12 hours and a day-period marker; only day and month names and the
// day-period marker follow the locale.
#include "core/DateFormatter.h"
#include "platform/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace kv {

class Clock;

class Fmt {
public:
    Fmt() = delete;

    // Patterns, in Qt's date-time format: 9:26 AM, 9:26:53 AM, Fri 14 Mar, 14 Mar.
    static inline const QString kTimePattern = QStringLiteral("h:mm Ap");
    static inline const QString kSecondsPattern = QStringLiteral("h:mm:ss Ap");
    static inline const QString kDayPattern = QStringLiteral("ddd d MMM");
    static inline const QString kShortDayPattern = QStringLiteral("d MMM");

    // What "today" is and how dates read. The default is the system's clock, locale and time zone.
    struct Context {
        const Clock* clock;
        QLocale locale;
        QTimeZone zone;
    };
    static const Context& systemContext();

    // A length of time rounded to whole seconds, halves away from zero: 45s, 3m 07s, 2h 05m.
    static QString duration(double seconds);
    // A running clock of whole seconds (fraction dropped, negative as 0): 0:07, 12:34, 1:02:05.
    static QString clock(double seconds);
    // "Today", "Yesterday" or the day, such as Fri 14 Mar.
    static QString day(Date d);
    static QString day(Date d, const Context& ctx);
    // The time of day for today, otherwise day and time, such as 14 Mar · 9:26 AM.
    static QString when(Date d);
    static QString when(Date d, const Context& ctx);

    // Shared with the views, made once for the system's locale and time zone.
    static const DateFormatter& timeFormatter();
    static const DateFormatter& secondsFormatter();
};

} // namespace kv
