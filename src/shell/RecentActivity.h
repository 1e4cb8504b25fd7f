#pragma once
// The main panel's recent list: the newest finished sensor sessions and saved captures.
#include "records/WatchEvent.h"

#include <QList>

#include <vector>

namespace kv {

struct RecentActivity {
    static constexpr int kLimit = 3;
    static inline const QString kEmptyText = QStringLiteral("Finished sessions and saved captures appear here.");

    // Whether the list shows the event: a capture file, or a sensor session that has ended.
    static bool shows(const WatchEvent& event);
    // The first `kLimit` shown events of the history in its order (newest first); walks no further
    // than it needs and copies nothing.
    static std::vector<const WatchEvent*> pick(const QList<WatchEvent>& history);
};

} // namespace kv
