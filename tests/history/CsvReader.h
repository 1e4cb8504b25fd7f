#pragma once
// A strict reader of comma-separated text for checking what the export writes: every record ends
// in CR LF (the last one too), a quoted field doubles its inner quotation marks and is followed by
// a comma or the end of the record, and an unquoted field holds no quotation mark, CR or LF.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::test {

inline std::optional<QList<QStringList>> readCsv(const QString& text, QString* error = nullptr) {
    const auto fail = [error](qsizetype at, const char* why) {
        if (error) *error = QStringLiteral("at %1: %2").arg(at).arg(QLatin1StringView(why));
        return std::nullopt;
    };
    QList<QStringList> records;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QStringList fields;
        for (;;) {
            QString field;
            if (i < n && text[i] == u'"') {
                ++i;
                for (;;) {
                    if (i >= n) return fail(i, "quoted field not closed");
                    if (text[i] == u'"') {
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < n && text[i] != u',' && text[i] != u'\r') {
                    if (text[i] == u'"' || text[i] == u'\n') return fail(i, "quotation mark or LF in an unquoted field");
                    field += text[i++];
                }
            }
            fields.append(field);
            if (i < n && text[i] == u',') {
                ++i;
                continue;
            }
            if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n') {
                i += 2;
                break;
            }
            return fail(i, "field not followed by a comma or CR LF");
        }
        records.append(fields);
    }
    return records;
}

} // namespace kv::test
