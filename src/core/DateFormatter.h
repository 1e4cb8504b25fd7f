#pragma once
// A date pattern bound to one locale and one time zone.
#include "platform/Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

class QDateTime;

namespace kv {

class DateFormatter {
public:
    // `pattern` is a Qt date-time format; "Ap" gives the locale's own day-period text.
    DateFormatter(QString pattern, QLocale locale, QTimeZone zone);

    QString format(Date d) const;

    const QString& pattern() const { return pattern_; }
    const QLocale& locale() const { return locale_; }
    const QTimeZone& zone() const { return zone_; }

    // The moment `d` as a date and time in `zone` (sub-millisecond digits dropped).
    static QDateTime inZone(Date d, const QTimeZone& zone);

private:
    QString pattern_;
    QLocale locale_;
    QTimeZone zone_;
};

} // namespace kv
