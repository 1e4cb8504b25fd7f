#pragma once
// The search behind the History window's list, done a slice at a time so that a long history is
// searched between keys rather than in one stall. It finds exactly what HistoryQuery::filtered finds,
// in the same order. A search text that only grew (the new text contains the one before, under the
// same chip) is looked for among the events the shorter text found, or is still finding: an event
// whose texts contain the longer text contains the shorter one too.
#include "history/HistoryQuery.h"
#include "history/SearchMatcher.h"

#include <optional>

namespace kv {

class HistorySearch {
public:
    // Begins the search for `needle` (normalised, HistoryQuery::normalisedQuery) under `filter` in
    // `events`, which must stay alive and unchanged until the search is done or forgotten. Searching
    // again for what is being or was found keeps it.
    void start(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& needle);
    // Tests up to `count` more events; true once every one is tested.
    bool advance(qsizetype count);
    bool done() const { return events_ && next_ == candidateCount(); }
    // The events found so far, in the list's order; all of them once done.
    const EventRefs& found() const { return found_; }
    // The list changed or is let go: nothing found so far is built on, and the memory goes.
    void forget();

private:
    qsizetype candidateCount() const { return candidates_ ? candidates_->size() : (events_ ? events_->size() : 0); }

    const QList<WatchEvent>* events_ = nullptr;
    HistoryFilter filter_;
    SearchMatcher matcher_;
    // The events still to be tested come from here, from `next_` on: a narrowed search's candidates,
    // else the whole list.
    std::optional<EventRefs> candidates_;
    qsizetype next_ = 0;
    EventRefs found_;
};

} // namespace kv
