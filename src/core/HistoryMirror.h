#pragma once
// The writer's own copy of the history. It is read from the history file on the writer thread, as the
// store read it at start, and changed there by the changes the store makes to its own list, in the
// same order; a save writes it. So the main thread neither copies the history for a save nor builds
// a copy of it at its first change: it hands over each change, a few entries at most.
#include "platform/linux/OwnerOnlyFiles.h"
#include "records/WatchEvent.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class HistoryMirror {
public:
    // One change of the list, made alike to the store's list and, later and on the writer thread,
    // to this copy. It holds its values, never a reference to the store.
    using Change = std::function<void(QList<WatchEvent>&)>;
    using Changes = std::vector<Change>;

    // An empty history, to be read (read) or changed from nothing.
    HistoryMirror() = default;
    // A copy of `events`.
    explicit HistoryMirror(QList<WatchEvent> events) : events_(std::move(events)) {}

    // Reads the entries from the history file's bytes as the store did at start
    // (HistoryFiles::readHistory, with room for `roomAtFront` new entries); `expected` is how many the
    // store read. A copy that reads otherwise is broken.
    void read(QByteArrayView bytes, qsizetype roomAtFront, qsizetype expected);
    // Gives up reading, from any thread: a read under way stops at its next entry, one not begun never
    // reads, and the copy is broken (for a store that goes away).
    void abandon() { abandoned_.store(true, std::memory_order_relaxed); }
    void apply(const Changes& changes);
    // The text of the history file for the copy, to `out`. False, with nothing offered, when the copy
    // is broken or holds other than `expected` entries (it no longer follows the store's list): the
    // file then keeps what it held rather than being replaced with a wrong history.
    bool write(qsizetype expected, const ByteSink& out);

    // Read on any thread: once broken, the copy is never written again.
    bool broken() const { return broken_.load(std::memory_order_acquire); }
    const QList<WatchEvent>& events() const { return events_; }

private:
    QList<WatchEvent> events_;
    std::atomic<bool> broken_ = false;
    std::atomic<bool> abandoned_ = false;
};

} // namespace kv
