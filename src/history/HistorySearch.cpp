#include "history/HistorySearch.h"

namespace kv {

void HistorySearch::start(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& needle) {
    const bool same = events_ == &events && filter_ == filter;
    if (same && needle == matcher_.needle()) return;
    if (same && needle.contains(matcher_.needle())) {
        // What the shorter text found, then what it has not tested yet.
        EventRefs candidates = std::move(found_);
        const qsizetype rest = candidateCount() - next_;
        candidates.reserve(candidates.size() + rest);
        if (candidates_) {
            candidates.append(candidates_->sliced(next_));
        } else {
            for (qsizetype i = next_; i < events.size(); ++i) candidates.append(&events[i]);
        }
        candidates_ = std::move(candidates);
    } else {
        candidates_.reset();
    }
    events_ = &events;
    filter_ = filter;
    matcher_ = SearchMatcher(needle);
    next_ = 0;
    found_ = EventRefs();
}

bool HistorySearch::advance(qsizetype count) {
    const qsizetype end = std::min(candidateCount(), next_ + std::max<qsizetype>(count, 0));
    for (; next_ < end; ++next_) {
        const WatchEvent* e = candidates_ ? (*candidates_)[next_] : &(*events_)[next_];
        if (matcher_.passes(*e, filter_)) found_.append(e);
    }
    return done();
}

void HistorySearch::forget() {
    events_ = nullptr;
    candidates_.reset();
    next_ = 0;
    found_ = EventRefs();
    matcher_ = SearchMatcher();
}

} // namespace kv
