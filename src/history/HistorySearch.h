#pragma once
// The search behind the History window's list, done a slice at a time so that a long history is
// searched between keys rather than in one stall. It finds exactly what HistoryQuery::filtered finds,
// in the same order. A search text that only grew (the new text contains the one before, under the
// same chip) is looked for among the events the shorter text found, or is still finding: an event
// whose texts contain the longer text contains the shorter one too.
#include "history/HistoryQuery.h"
#include "history/SearchMatcher.h"

#include <functional>
#include <optional>

namespace kv {

struct EventsEdit;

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
    // Follows one change of the list searched (told after it): what was found and what is still to
    // be tested stay right, and the search goes on from where it was rather than again from the
    // start. The entry put in or changed is tested at once when it lies among those already tested.
    // False for a change it cannot follow (a reset), and when nothing is searched: begin again.
    bool follow(const EventsEdit& edit);
    // The list is let go: nothing found so far is built on, and the memory goes.
    void forget();

private:
    // Points the references to where their entries now stand in the list, by an entry's place after
    // a change from its place before (-1: taken out).
    void carry(const std::function<qsizetype(qsizetype)>& placeAfter);
    // The same after the list moved in memory, no entry changed.
    void followMove();
    qsizetype candidateCount() const { return candidates_ ? candidates_->size() : (events_ ? events_->size() : 0); }

    const QList<WatchEvent>* events_ = nullptr;
    // Where the list's first entry was when last looked at: the references below point from there.
    const WatchEvent* first_ = nullptr;
    HistoryFilter filter_;
    SearchMatcher matcher_;
    // The events still to be tested come from here, from `next_` on: a narrowed search's candidates,
    // else the whole list.
    std::optional<EventRefs> candidates_;
    qsizetype next_ = 0;
    EventRefs found_;
};

} // namespace kv
