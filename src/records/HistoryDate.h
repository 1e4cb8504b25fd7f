#pragma once
// The date form of the history files: ISO 8601 internet date-time in UTC with whole seconds and a
// trailing "Z" (2025-03-14T09:26:53Z). Reading also accepts an explicit offset (+02:00, -05:30);
// a fraction of a second or any other form is rejected.
#include "platform/Date.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

class HistoryDate {
public:
    // The first and last instants the form can hold (four-digit years).
    static const Date kEarliest; // 0000-01-01T00:00:00Z
    static const Date kLatest;   // 9999-12-31T23:59:59Z

    // Whole seconds (the fraction is dropped, rounding towards the past). A date outside
    // kEarliest...kLatest is written as the nearest end, so the file always reads back.
    static QString format(Date d);
    // The same kLength characters as ASCII bytes at `out`.
    static constexpr int kLength = 20;
    static void write(Date d, char* out);

    // Strict reading: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM" / "-HH:MM"; a real calendar day,
    // hours 00-23, minutes and seconds 00-59. Anything else gives no value.
    static std::optional<Date> parse(QStringView text);
};

} // namespace kv
