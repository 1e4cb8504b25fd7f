#include "core/EventStore.h"

#include "records/CodePointOrder.h"
#include "records/EventText.h"
#include "records/RoomAtFront.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace kv {

namespace {

// The writer thread's label: the application's reverse-DNS prefix and the queue's own suffix.
const QString kWriterName = QStringLiteral("app.kestravine.history");

constexpr Micros kQuietDelay = seconds(0.75);
constexpr Micros kLongestDelay = seconds(3.0);
// A save that failed is tried again on its own, first a second later, then twice as long after each
// failure, up to a minute: soon after room comes back, without spinning on a full disk.
constexpr Micros kFirstRetry = seconds(1.0);
constexpr Micros kLongestRetry = seconds(60.0);
constexpr std::int64_t kMicrosPerDay = 86'400LL * 1'000'000LL;
// New entries go to the front. The loaded list has room there for as many as it holds, and for at
// least this many, so that they do not move the whole history; only the first past them does, once,
// and the list then keeps room in proportion. The room is address space, not memory, until used.
constexpr qsizetype kRoomForNewEntries = 4096;

qsizetype roomForNewEntries(QByteArrayView file) {
    return std::max(kRoomForNewEntries, file.size() / kTypicalEntryBytes);
}

QStringList sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return plainCodePointCompare(a, b) < 0; });
    return list;
}

} // namespace

EventStore::EventStore(const QString& directory, Clock& clock, Scheduler& scheduler,
                       std::optional<unsigned> owner, QObject* parent)
    : QObject(parent),
      clock_(clock),
      scheduler_(scheduler),
      directory_(directory),
      eventsPath_(QDir(directory).filePath(QLatin1StringView(HistoryFiles::kEventsName))),
      statePath_(QDir(directory).filePath(QLatin1StringView(HistoryFiles::kStateName))),
      writer_(kWriterName),
      deferredSave_(&scheduler) {
    load(owner);
}

EventStore::~EventStore() {
    // The writer's copy is not read to its end for nothing; the saves handed over are still written.
    if (mirror_) mirror_->abandon();
}

void EventStore::load(std::optional<unsigned> owner) {
    if (!HistoryFiles::secureFolder(directory_, owner)) {
        canSave_ = false;
        storageNotice_ = kFolderUnavailable;
        return;
    }
    const auto note = [this](HistoryFiles::Load result) {
        if (result == HistoryFiles::Load::unusable) {
            canSave_ = false;
            storageNotice_ = kUnreadable;
        } else if (result == HistoryFiles::Load::recovered) {
            recoveredHistory_ = true;
            // While nothing can be saved, the notice keeps saying that changes are held in memory.
            if (canSave_) storageNotice_ = kRecovered;
        }
    };

    std::shared_ptr<const OwnedMapping> read;
    note(HistoryFiles::load(eventsPath_, owner, [this](QByteArrayView bytes) {
        std::optional<QList<WatchEvent>> loaded = HistoryFiles::readHistory(bytes, roomForNewEntries(bytes));
        if (!loaded) return false;
        events_ = std::move(*loaded);
        return true;
    }, &read));
    note(HistoryFiles::load(statePath_, owner, [this](QByteArrayView bytes) {
        std::optional<HistoryFiles::State> state = HistoryFiles::decodeState(bytes);
        if (!state) return false;
        trusted_ = QSet<QString>(state->trusted.begin(), state->trusted.end());
        seen_ = QSet<QString>(state->seen.begin(), state->seen.end());
        return true;
    }));

    // Entries left open by the last run were ended where they began, as interrupted (readHistory).
    // The next save writes them; loading alone marks nothing to be written.
    if (!canSave_) return;
    // The writer reads the same bytes into its own copy, on its own thread, as the store read them.
    mirror_ = std::make_shared<HistoryMirror>();
    if (read) {
        writer_.perform([mirror = mirror_, read = std::move(read), expected = events_.size()]() mutable {
            mirror->read(read->bytes(), roomForNewEntries(read->bytes()), expected);
            read.reset(); // the file's bytes go as soon as they are read
        });
    }
}

void EventStore::change(HistoryMirror::Change change) {
    change(events_);
    if (mirror_) changes_.push_back(std::move(change));
}

// -- Published state --------------------------------------------------------------------------

void EventStore::setTrusted(QSet<QString> trusted) {
    trusted_ = std::move(trusted);
    emit trustedChanged(trusted_);
}

void EventStore::setStorageNotice(std::optional<QString> notice) {
    storageNotice_ = std::move(notice);
    emit storageNoticeChanged(storageNotice_);
}

// -- The history --------------------------------------------------------------------------------

void EventStore::insert(const WatchEvent& event) {
    const auto at = std::find_if(events_.cbegin(), events_.cend(),
                                 [&](const WatchEvent& e) { return e.start <= event.start; });
    const qsizetype index = at - events_.cbegin();
    change([index, event](QList<WatchEvent>& events) { insertMovingTheShorterSide(events, index, event); });
    eventsEdit({EventsEdit::Kind::inserted, index, {}});
    markEventsDirty();
}

void EventStore::makeRoomForNewEntries(qsizetype count) {
    if (count <= 0) return;
    if (events_.isEmpty()) {
        events_ = listWithRoomAtFront<WatchEvent>(count, 0);
        return;
    }
    // Blanks put in at the front grow the list there, or take the room it has; taking them off again
    // from the front leaves the room.
    const WatchEvent* const first = events_.constData();
    events_.insert(0, count, WatchEvent{});
    events_.remove(0, count);
    // The entries are the same, but where they were too little room, they moved: whatever points into
    // the list hears of it as of any change.
    if (events_.constData() != first) emit eventsChanged(events_);
}

void EventStore::endEvent(const QUuid& id, Date at, bool interrupted) {
    const auto found = std::find_if(events_.cbegin(), events_.cend(), [&](const WatchEvent& e) { return e.id == id; });
    if (found == events_.cend()) return;
    const qsizetype index = found - events_.cbegin();
    WatchEvent e = *found;
    e.end = std::max(e.start, at);
    e.interrupted = interrupted ? std::optional<bool>(true) : std::nullopt;
    change([index, e = std::move(e)](QList<WatchEvent>& events) { events[index] = e; });
    eventsEdit({EventsEdit::Kind::changed, index, {}});
    markEventsDirty();
}

void EventStore::remove(const QSet<QUuid>& ids) {
    if (ids.isEmpty()) return;
    const auto listed = [ids](const WatchEvent& e) { return ids.contains(e.id); };
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < events_.size(); ++i)
        if (listed(events_[i])) indices.append(i);
    change([listed](QList<WatchEvent>& events) { events.removeIf(listed); });
    eventsEdit({EventsEdit::Kind::removed, -1, std::move(indices)});
    markEventsDirty();
}

void EventStore::clear() {
    change([](QList<WatchEvent>& events) { events.removeIf([](const WatchEvent& e) { return e.end.has_value(); }); });
    eventsEdit({});
    markEventsDirty();
}

void EventStore::prune(std::int64_t days, Date now) {
    if (days < 1) return;
    // Wide arithmetic: a huge number of days reaches before the earliest date there is, and then
    // no entry can have ended before the cut-off.
    const __int128 cutoff = static_cast<__int128>(now.time_since_epoch().count())
                          - static_cast<__int128>(days) * kMicrosPerDay;
    if (cutoff <= std::numeric_limits<Micros::rep>::min()) return;
    const Date limit{Micros(static_cast<Micros::rep>(cutoff))};
    const auto old = [limit](const WatchEvent& e) { return e.end && *e.end < limit; };
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < events_.size(); ++i)
        if (old(events_[i])) indices.append(i);
    if (indices.isEmpty()) return;
    change([old](QList<WatchEvent>& events) { events.removeIf(old); });
    eventsEdit({EventsEdit::Kind::removed, -1, std::move(indices)});
    markEventsDirty();
}

void EventStore::eventsEdit(EventsEdit edit) {
    emit eventsEdited(edit);
    emit eventsChanged(events_);
}

// -- The two sets -------------------------------------------------------------------------------

bool EventStore::markSeen(const QString& key) {
    if (seen_.contains(key)) return false;
    seen_.insert(key);
    stateDirty_ = true;
    return true;
}

void EventStore::mute(const QString& bundleID) {
    if (trusted_.contains(bundleID)) return;
    QSet<QString> next = trusted_;
    next.insert(bundleID);
    setTrusted(std::move(next));
    markStateDirty();
}

void EventStore::unmute(const QString& bundleID) {
    if (!trusted_.contains(bundleID)) return;
    QSet<QString> next = trusted_;
    next.remove(bundleID);
    setTrusted(std::move(next));
    markStateDirty();
}

void EventStore::resetAlertPreferences() {
    seen_.clear();
    setTrusted({});
    markStateDirty();
}

// -- Saving -------------------------------------------------------------------------------------

void EventStore::markEventsDirty() {
    eventsDirty_ = true;
    scheduleSave();
}

void EventStore::markStateDirty() {
    stateDirty_ = true;
    scheduleSave();
}

void EventStore::scheduleSave() {
    if (!canSave_) return;
    const Uptime now = clock_.uptime();
    if (!oldestUnsaved_) oldestUnsaved_ = now;
    // 0.75 s after the latest change, but no later than 3 s after the oldest unsaved one.
    const Micros delay = std::clamp(kLongestDelay - (now - *oldestUnsaved_), Micros(0), kQuietDelay);
    deferredSave_.after(delay, [this] { flush(false); }, this);
}

// One save at a time, and after each a rest as long as it took: a save that takes longer than changes
// come waits as one save of the newest history rather than queueing behind the one being written,
// and the writer works at most about half the time. The quit's save (`wait`) never waits here: it
// goes behind the save being written, if any.
bool EventStore::holdSave() {
    if (savesInFlight_ > 0) {
        // The report of the save being written hands this one over.
        deferredSave_.cancel();
        saveWaiting_ = true;
        return true;
    }
    const Uptime now = clock_.uptime();
    if (now >= restUntil_) return false;
    deferredSave_.after(restUntil_ - now, [this] { flush(false); }, this);
    return true;
}

void EventStore::flush(bool wait) {
    if (!canSave_) return;
    const bool events = eventsDirty_ || wait;
    const bool state = stateDirty_ || wait;
    if (!wait && (events || state) && holdSave()) return;
    deferredSave_.cancel();
    oldestUnsaved_.reset();
    saveWaiting_ = false;
    if (!events && !state) return;
    eventsDirty_ = stateDirty_ = false;

    // The job holds copies only; encoding runs on the writer thread. The history is written from the
    // writer's own copy, which first takes the changes made since the last save: the main thread
    // hands over those changes, never the whole list. They go to the copy whether or not the write
    // that follows succeeds. A save waited for (quit, suspend) writes the store's own list, which
    // cannot change while this thread waits, and leaves the changes for the copy's next save: it
    // never waits for the writer's copy to be read or to catch up.
    HistoryWriter::Job job;
    if (events && wait) {
        job.push_back({eventsPath_, [events = &events_](const ByteSink& out) { return HistoryFiles::writeEvents(*events, out); }});
    } else if (events) {
        if (!changes_.empty())
            writer_.perform([mirror = mirror_, changes = std::exchange(changes_, {})] { mirror->apply(changes); });
        job.push_back({eventsPath_, [mirror = mirror_, expected = events_.size()](const ByteSink& out) {
                           return mirror->write(expected, out);
                       }});
    }
    if (state) {
        HistoryFiles::State copy{sorted(trusted_), sorted(seen_)};
        job.push_back({statePath_, [copy = std::move(copy)](const ByteSink& out) {
                           return out(HistoryFiles::encodeState(copy));
                       }});
    }
    ++savesInFlight_;
    auto report = [this, events, state, handed = clock_.uptime()](const HistoryWriter::Outcome& o) {
        onWritten(events, state, handed, o);
    };
    if (!wait) {
        writer_.submit(std::move(job), std::move(report));
    } else if (savesInFlight_ > 1) {
        // Behind the saves handed over before it, which it must not be overtaken by.
        writer_.submitAndWait(std::move(job), std::move(report));
    } else {
        // No save is being written: this thread writes while the writer may still read its copy.
        const HistoryWriter::Outcome outcome = HistoryWriter::write(job);
        QMetaObject::invokeMethod(this, [report = std::move(report), outcome] { report(outcome); }, Qt::QueuedConnection);
    }
}

void EventStore::onWritten(bool events, bool state, Uptime handed, const HistoryWriter::Outcome& outcome) {
    --savesInFlight_;
    // A copy that no longer follows the list (it could not read the file as the store did) is never
    // written: the writer starts again from a copy of the list, and the next save writes that.
    if (mirror_ && mirror_->broken()) {
        mirror_ = std::make_shared<HistoryMirror>(QList<WatchEvent>(events_.cbegin(), events_.cend()));
        changes_.clear();
    }
    const Uptime now = clock_.uptime();
    restUntil_ = std::max(restUntil_, now + (now - handed));
    // Files are written in job order (events, then state); those at or after a failure were not saved.
    std::size_t index = 0;
    const auto settle = [&](bool inJob, bool& dirty, bool& unsaved) {
        if (!inJob) return;
        const bool saved = index++ < outcome.written;
        unsaved = !saved;
        // What failed stays in memory and is written whole by the next save.
        if (!saved) dirty = true;
    };
    settle(events, eventsDirty_, eventsUnsaved_);
    settle(state, stateDirty_, stateUnsaved_);
    showSaveOutcome();
    if (saveWaiting_ && savesInFlight_ == 0) flush(false);
    retryFailedSave(outcome.failed);
}

void EventStore::retryFailedSave(bool failed) {
    if (!failed) {
        if (!eventsUnsaved_ && !stateUnsaved_) retryDelay_ = kFirstRetry;
        return;
    }
    // Nothing else may come to save what failed: a save of its own is set, unless one is already
    // being written or waits to be (a change, the writer's rest), which then reports in its turn.
    if (savesInFlight_ == 0 && !deferredSave_.isActive()) deferredSave_.after(retryDelay_, [this] { flush(false); }, this);
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetry);
}

void EventStore::showSaveOutcome() {
    if (eventsUnsaved_ || stateUnsaved_)
        setStorageNotice(kSaveFailed);
    else
        setStorageNotice(recoveredHistory_ ? std::optional<QString>(kRecovered) : std::nullopt);
}

} // namespace kv
