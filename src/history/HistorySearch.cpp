#include "history/HistorySearch.h"

#include "core/EventStore.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace kv {

void HistorySearch::start(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& needle) {
    followMove();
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
    first_ = events.constData();
    filter_ = filter;
    matcher_ = SearchMatcher(needle);
    next_ = 0;
    found_ = EventRefs();
}

bool HistorySearch::advance(qsizetype count) {
    followMove();
    const qsizetype end = std::min(candidateCount(), next_ + std::max<qsizetype>(count, 0));
    for (; next_ < end; ++next_) {
        const WatchEvent* e = candidates_ ? (*candidates_)[next_] : &(*events_)[next_];
        if (matcher_.passes(*e, filter_)) found_.append(e);
    }
    return done();
}

namespace {

// An entry's place in a list that began at `first` (the list may have moved since: the address is only
// counted from, never read).
qsizetype placeFrom(const WatchEvent* first, const WatchEvent* e) {
    return qsizetype((reinterpret_cast<std::uintptr_t>(e) - reinterpret_cast<std::uintptr_t>(first)) / sizeof(WatchEvent));
}

} // namespace

void HistorySearch::carry(const std::function<qsizetype(qsizetype)>& placeAfter) {
    const WatchEvent* const before = first_;
    const WatchEvent* const after = events_->constData();
    first_ = after;
    // References to where their entries are now; those taken out go, and `tested`, the number of the
    // first references already tested, loses those among them.
    const auto carryRefs = [&](EventRefs& refs, qsizetype* tested) {
        qsizetype kept = 0, testedKept = tested ? *tested : 0;
        for (qsizetype k = 0; k < refs.size(); ++k) {
            const qsizetype j = placeAfter(placeFrom(before, refs[k]));
            if (j < 0) {
                if (tested && k < *tested) --testedKept;
                continue;
            }
            refs[kept++] = after + j;
        }
        refs.resize(kept);
        if (tested) *tested = testedKept;
    };
    carryRefs(found_, nullptr);
    if (candidates_) carryRefs(*candidates_, &next_);
}

void HistorySearch::followMove() {
    // Room made at the list's front can move it in memory without changing an entry.
    if (events_ && events_->constData() != first_) carry([](qsizetype j) { return j; });
}

bool HistorySearch::follow(const EventsEdit& edit) {
    if (!events_ || edit.kind == EventsEdit::Kind::reset) return false;
    using Kind = EventsEdit::Kind;
    // Texts of entries taken out or changed may be gone, and their addresses taken by other texts:
    // the answers remembered by address are not kept past such a change.
    if (edit.kind != Kind::inserted) matcher_ = SearchMatcher(matcher_.needle());
    // An entry's place after the change from its place before; -1 when it was taken out.
    const auto placeAfter = [&edit](qsizetype j) -> qsizetype {
        if (edit.kind == Kind::inserted) return j + (j >= edit.index ? 1 : 0);
        if (edit.kind == Kind::removed) {
            const auto at = std::lower_bound(edit.indices.cbegin(), edit.indices.cend(), j);
            if (at != edit.indices.cend() && *at == j) return -1;
            return j - (at - edit.indices.cbegin());
        }
        return j;
    };
    // Entries that stand where they stood keep their references: new ones at the front, into the
    // list's room, and changes in place move nothing.
    const WatchEvent* const after = events_->constData();
    const qsizetype sizeBefore = events_->size() - (edit.kind == Kind::inserted ? 1 : 0);
    const bool still = (edit.kind == Kind::changed && after == first_)
                    || (edit.kind == Kind::inserted && edit.index == 0 && after == first_ - 1)
                    || (edit.kind == Kind::inserted && edit.index == sizeBefore && after == first_);
    if (still) first_ = after;
    else carry(placeAfter);
    if (!candidates_) {
        if (edit.kind == Kind::inserted && edit.index < next_) ++next_;
        if (edit.kind == Kind::removed)
            next_ -= std::lower_bound(edit.indices.cbegin(), edit.indices.cend(), next_) - edit.indices.cbegin();
    }
    if (edit.kind == Kind::removed) return true;

    // The entry put in or changed: among the candidates (it may not have been one), and tested now
    // when it lies among those tested already.
    const WatchEvent* const e = after + edit.index;
    bool tested = edit.index < next_;
    if (candidates_) {
        const auto at = std::lower_bound(candidates_->begin(), candidates_->end(), e);
        const qsizetype q = at - candidates_->begin();
        if (at == candidates_->end() || *at != e) {
            candidates_->insert(q, e);
            if (q < next_) ++next_;
        }
        tested = q < next_;
    }
    if (!tested) return true;
    const auto at = std::lower_bound(found_.begin(), found_.end(), e);
    const qsizetype f = at - found_.begin();
    if (at != found_.end() && *at == e) found_.remove(f);
    if (matcher_.passes(*e, filter_)) found_.insert(f, e);
    return true;
}

void HistorySearch::forget() {
    events_ = nullptr;
    first_ = nullptr;
    candidates_.reset();
    next_ = 0;
    found_ = EventRefs();
    matcher_ = SearchMatcher();
}

} // namespace kv
