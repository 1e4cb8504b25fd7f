#pragma once
// Walks lsof's field output (-F0): records end with NUL + line feed, fields inside a record with NUL;
// a field is a one-character tag and its value. Process records ("p", "c") come before the records of
// that process's open files; the process id and command carry over from record to record.
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::lsof {

// A "p" value as a process id: an optional sign, then ASCII digits only, within 64 bits.
std::optional<std::int64_t> processId(QByteArrayView value);

// `s` in canonical form (NFC): what equal entries hash by.
inline QString canonical(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// Text of a value: UTF-8 with every invalid sequence replaced by U+FFFD, in canonical (NFC) form so
// equal names compare and hash equal.
QString text(QByteArrayView value);

// The process the following records belong to.
struct Process {
    std::optional<std::int64_t> pid;
    QString command;
};

// For every record with at least one field: `visitor.begin()`, `visitor.field(tag, value)` for each of
// its fields other than "p" and "c" (which update the carried process), then
// `visitor.end(process)`. Records without fields are skipped.
template <class Visitor>
void walk(QByteArrayView bytes, Visitor& visitor) {
    Process process;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start <= size) {
        qsizetype stop = start;
        while (stop < size && !(bytes[stop] == '\0' && stop + 1 < size && bytes[stop + 1] == '\n')) ++stop;
        const QByteArrayView record = bytes.sliced(start, stop - start);
        start = stop + 2;

        bool begun = false;
        qsizetype at = 0;
        while (at < record.size()) {
            qsizetype end = at;
            while (end < record.size() && record[end] != '\0') ++end;
            if (end > at) {
                if (!begun) {
                    visitor.begin();
                    begun = true;
                }
                const char tag = record[at];
                const QByteArrayView value = record.sliced(at + 1, end - at - 1);
                if (tag == 'p') {
                    process.pid = processId(value);
                    process.command.clear();
                } else if (tag == 'c') {
                    process.command = text(value);
                } else {
                    visitor.field(tag, value);
                }
            }
            at = end + 1;
        }
        if (begun) visitor.end(process);
    }
}

} // namespace kv::lsof
