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
#include <utility>

namespace kv::lsof {

// A "p" value as a process id: an optional sign, then ASCII digits only, within 64 bits.
std::optional<std::int64_t> processId(QByteArrayView value);

// `s` in canonical form (NFC): what entries sort, compare and hash by. Shares `s` when it is plain
// ASCII, as nearly every name is.
QString canonical(const QString& s);

// Text of a value: UTF-8 with every invalid sequence replaced by U+FFFD, exactly as written (a name
// stored decomposed stays decomposed, so a path shown or copied still names the file).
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

// Sorts `entries` by `less` over the keys `keyOf` makes of them (each entry's fields in canonical
// form, so canonically equivalent names sort and collapse together) and drops repeats: of entries
// with equal keys the first one read is kept, as it was written.
template <class Entry, class KeyOf, class Less>
void sortUnique(std::vector<Entry>& entries, KeyOf keyOf, Less less) {
    using Key = decltype(keyOf(entries.front()));
    std::vector<std::pair<Key, std::size_t>> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) keyed.emplace_back(keyOf(entries[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    std::vector<Entry> kept;
    kept.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && !less(keyed[i - 1].first, keyed[i].first)) continue;
        kept.push_back(std::move(entries[keyed[i].second]));
    }
    entries = std::move(kept);
}

} // namespace kv::lsof
