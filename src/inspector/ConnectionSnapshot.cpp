#include "inspector/ConnectionSnapshot.h"

#include "inspector/LsofFields.h"
#include "records/CodePointOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// One socket record: its state and address pair.
struct SocketRecord {
    QSet<ConnectionSnapshot::Entry>& entries;
    QString state;
    std::optional<QByteArrayView> pair;

    void begin() {
        state = ConnectionSnapshot::kUnknownState;
        pair.reset();
    }
    void field(char tag, QByteArrayView value) {
        if (tag == 'n') {
            if (value.indexOf("->") >= 0) pair = value;
        } else if (tag == 'T') {
            if (value.startsWith("ST=")) state = lsof::text(value.sliced(3));
        }
    }
    void end(const lsof::Process& process) {
        if (!process.pid || !pair || process.command.isEmpty()) return;
        const qsizetype arrow = pair->indexOf("->");
        entries.insert({*process.pid, process.command, lsof::text(pair->sliced(arrow + 2)),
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
    return qHashMulti(seed, entry.pid, lsof::canonical(entry.process), lsof::canonical(entry.endpoint), lsof::canonical(entry.local), lsof::canonical(entry.state));
}

QStringList ConnectionSnapshot::arguments() {
    return {QStringLiteral("-iTCP"), QStringLiteral("-sTCP:ESTABLISHED,SYN_SENT"), QStringLiteral("-F0pcnT")};
}

std::vector<ConnectionSnapshot::Entry> ConnectionSnapshot::parse(QByteArrayView bytes) {
    QSet<Entry> set;
    SocketRecord record{set, {}, {}};
    lsof::walk(bytes, record);

    // The parser's strings are already canonical: compare them as they stand.
    std::vector<Entry> entries(set.begin(), set.end());
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (int c = plainCodePointCompare(a.process, b.process)) return c < 0;
        if (a.pid != b.pid) return a.pid < b.pid;
        if (int c = plainCodePointCompare(a.endpoint, b.endpoint)) return c < 0;
        if (int c = plainCodePointCompare(a.local, b.local)) return c < 0;
        return plainCodePointCompare(a.state, b.state) < 0;
    });
    return entries;
}

} // namespace kv
