#pragma once
// Walks lsof's field output (-F0): records end with NUL + line feed, fields inside a record with NUL;
// a field is a one-character tag and its value. Process records ("p", "c") come before the records of
// that process's open files; the process id and command carry over from record to record.
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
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
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    bool begun = false; // the current record has shown a field
    qsizetype at = 0;
    for (;;) {
        const void* nul = size > at ? std::memchr(data + at, '\0', static_cast<size_t>(size - at)) : nullptr;
        const qsizetype end = nul ? static_cast<const char*>(nul) - data : size;
        if (end > at) {
            if (!begun) {
                visitor.begin();
                begun = true;
            }
            const char tag = data[at];
            const QByteArrayView value(data + at + 1, end - at - 1);
            if (tag == 'p') {
                process.pid = processId(value);
                process.command.clear();
            } else if (tag == 'c') {
                process.command = text(value);
            } else {
                visitor.field(tag, value);
            }
        }
        if (!nul) break;
        if (end + 1 < size && data[end + 1] == '\n') {
            // NUL + line feed ends the record.
            if (begun) visitor.end(process);
            begun = false;
            at = end + 2;
        } else {
            at = end + 1;
        }
    }
    if (begun) visitor.end(process);
}

// Sorts `entries` with `less` (a total order over every field) and drops repeats. The parsers' strings
// are canonical already, so equal entries are equal field by field.
template <class Entry, class Less>
void sortUnique(std::vector<Entry>& entries, Less less) {
    std::sort(entries.begin(), entries.end(), less);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [&less](const Entry& a, const Entry& b) { return !less(a, b) && !less(b, a); }),
                  entries.end());
}

// Plain code-point order of two texts, quick for the shared copies of one carried command.
int compareText(const QString& a, const QString& b);

} // namespace kv::lsof
