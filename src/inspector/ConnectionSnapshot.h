#pragma once
// The current user's TCP sockets that are established or opening, one entry per distinct process,
// process id, remote endpoint, local address and state, read from lsof's field output.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kv {

class ConnectionSnapshot {
public:
    ConnectionSnapshot() = delete;

    struct Entry {
        std::int64_t pid = 0;
        QString process;
        QString endpoint; // remote side
        QString local;
        QString state; // "ESTABLISHED", "SYN_SENT", ... or "Unknown"

        // Strings compare by canonical equivalence.
        bool operator==(const Entry& other) const;
    };

    // The lsof selection and output format: TCP sockets in the two states, fields p, c, n and T.
    static QStringList arguments();

    // The entries of lsof's output without duplicates, ordered by process, pid (numerically), endpoint,
    // local address and state (strings by code point of their canonical form). Never fails: malformed
    // input gives fewer or no entries.
    static std::vector<Entry> parse(QByteArrayView bytes);

    static inline const QString kUnknownState = QStringLiteral("Unknown");
};

size_t qHash(const ConnectionSnapshot::Entry& entry, size_t seed = 0);

} // namespace kv
