/*
 * Rebuilds the history from the file's bytes, replays the store's changes on it and writes the
 * result, unless the copy is broken.
 */
#include "core/HistoryMirror.h"

#include "core/HistoryFiles.h"

namespace kv {

void HistoryMirror::read(QByteArrayView bytes, qsizetype roomAtFront, qsizetype expected) {
    std::optional<QList<WatchEvent>> read = HistoryFiles::readHistory(bytes, roomAtFront, &abandoned_);
    if (!read || read->size() != expected) {
        broken_.store(true, std::memory_order_release);
        return;
    }
    events_ = std::move(*read);
}

void HistoryMirror::apply(const Changes& changes) {
    for (const Change& change : changes) change(events_);
}

bool HistoryMirror::write(qsizetype expected, const ByteSink& out) {
    // A differing count breaks the copy for good: later saves are refused too, even if the counts
    // match again.
    if (!broken() && events_.size() != expected) broken_.store(true, std::memory_order_release);
    if (broken()) return false;
    return HistoryFiles::writeEvents(events_, out);
}

} // namespace kv
