/*
 * Turns lsof's field output into a sorted list of distinct sockets. parse() gives lsof::walk() a
 * SocketRecord, which gathers the fields of one socket and appends an entry in end(). Equality,
 * hash and sort key all work on the canonical form of the strings, and have to stay in step for
 * duplicates to be recognised.
 */
#include "inspector/ConnectionSnapshot.h"

#include "inspector/LsofFields.h"
#include "records/CodePointOrder.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// One socket record: its state and address pair.
struct SocketRecord {
    std::vector<ConnectionSnapshot::Entry>& entries;
    QString state;
    // A view into the bytes given to parse(), not a copy, so it is valid only while they are.
    std::optional<QByteArrayView> pair;
    // The last state read, kept so the same few names are decoded once rather than per socket.
    QByteArray lastStateBytes;
    QString lastState;

    void begin() {
        state = ConnectionSnapshot::kUnknownState;
        // Without this a socket that has no address pair would take over the previous one's.
        pair.reset();
    }
    void field(char tag, QByteArrayView value) {
        if (tag == 'n') {
            // A name without an arrow has no remote side; the record then has no pair and end()
            // drops it.
            if (value.indexOf("->") >= 0) pair = value;
        } else if (tag == 'T') {
            if (!value.startsWith("ST=")) return;
            const QByteArrayView name = value.sliced(3);
            // lastStateBytes starts out empty, so an empty name read first would already match it;
            // the null check makes sure it is still decoded.
            if (name != lastStateBytes || lastState.isNull()) {
                lastStateBytes = name.toByteArray();
                lastState = lsof::text(name);
            }
            state = lastState;
        }
    }
    void end(const lsof::Process& process) {
        if (!process.pid || !pair || process.command.isEmpty()) return;
        // "a:1->b:2" is split into the local side "a:1" and, two characters past the arrow's
        // start, the remote side "b:2".
        const qsizetype arrow = pair->indexOf("->");
        entries.push_back({*process.pid, process.command, lsof::text(pair->sliced(arrow + 2)),
                           lsof::text(pair->first(arrow)), state});
    }
};

} // namespace

bool ConnectionSnapshot::Entry::operator==(const Entry& other) const {
    return pid == other.pid && canonicallyEqual(process, other.process) &&
           canonicallyEqual(endpoint, other.endpoint) && canonicallyEqual(local, other.local) &&
           canonicallyEqual(state, other.state);
}

size_t qHash(const ConnectionSnapshot::Entry& entry, size_t seed) {
    // Entries that compare equal must hash equally, so the canonical forms are hashed and not the
    // strings as read.
    return qHashMulti(seed, entry.pid, lsof::canonical(entry.process), lsof::canonical(entry.endpoint), lsof::canonical(entry.local), lsof::canonical(entry.state));
}

QStringList ConnectionSnapshot::arguments() {
    return {QStringLiteral("-iTCP"), QStringLiteral("-sTCP:ESTABLISHED,SYN_SENT"), QStringLiteral("-F0pcnT")};
}

std::vector<ConnectionSnapshot::Entry> ConnectionSnapshot::parse(QByteArrayView bytes) {
    std::vector<Entry> entries;
    SocketRecord record{entries, {}, {}, {}, {}};
    lsof::walk(bytes, record);
    // The state comes last so entries that differ only in it keep one fixed order.
    struct Key {
        QString process;
        std::int64_t pid;
        QString endpoint, local, state;
    };
    lsof::sortUnique(
        entries,
        [](const Entry& e) {
            return Key{lsof::canonical(e.process), e.pid, lsof::canonical(e.endpoint), lsof::canonical(e.local),
                       lsof::canonical(e.state)};
        },
        [](const Key& a, const Key& b) {
            if (int c = plainCodePointCompare(a.process, b.process)) return c < 0;
            // Compared as numbers, so 99 comes before 100.
            if (a.pid != b.pid) return a.pid < b.pid;
            if (int c = plainCodePointCompare(a.endpoint, b.endpoint)) return c < 0;
            if (int c = plainCodePointCompare(a.local, b.local)) return c < 0;
            return plainCodePointCompare(a.state, b.state) < 0;
        });
    return entries;
}

} // namespace kv
