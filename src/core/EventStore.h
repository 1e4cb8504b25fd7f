#pragma once
// The history in memory: newest-first entries, the muted apps and the app-and-sensor pairs already
// seen, and one notice about the storage. Every change is saved, debounced, by a background writer,
// which keeps a copy of its own of the entries (core/HistoryMirror.h).
#include "core/HistoryFiles.h"
#include "core/HistoryMirror.h"
#include "core/HistoryWriter.h"
#include "records/WatchEvent.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

// What one change did to the history, for those who follow it entry by entry rather than reading the
// whole list again: an entry put in at `index`; the entry at `index` changed in place; the entries at
// `indices` (their places before the change, ascending) taken out; or any change at all (`reset`),
// after which the list is read again. Given after the list has changed.
struct EventsEdit {
    enum class Kind { inserted, changed, removed, reset };
    Kind kind = Kind::reset;
    qsizetype index = -1;
    QList<qsizetype> indices;
};

class EventStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString kFolderUnavailable =
        QStringLiteral("History folder is unavailable. Events are being held in memory.");
    static inline const QString kUnreadable =
        QStringLiteral("History is unreadable. Changes are being held in memory.");
    static inline const QString kRecovered =
        QStringLiteral("Damaged history was moved to a recovery file in the data folder.");
    static inline const QString kSaveFailed =
        QStringLiteral("History could not be saved. Check free space and access to the data folder.");

    // Sets up `directory` (created 0700 when missing) and loads the history files from it.
    // `owner` is the account the folder and files must belong to: the effective user when absent.
    explicit EventStore(const QString& directory, Clock& clock = Clock::system(),
                        Scheduler& scheduler = Scheduler::main(), std::optional<unsigned> owner = std::nullopt,
                        QObject* parent = nullptr);
    // Waits for the writes already handed to the writer; unsaved changes are not written.
    ~EventStore() override;

    // Published state.
    const QList<WatchEvent>& events() const { return events_; }
    const QSet<QString>& trusted() const { return trusted_; }
    const std::optional<QString>& storageNotice() const { return storageNotice_; }

    QString directory() const { return directory_; }
    QString eventsPath() const { return eventsPath_; }
    QString statePath() const { return statePath_; }
    // False when the folder or a history file could not be used at start: nothing is written then.
    bool canSave() const { return canSave_; }
    // A damaged file was moved aside at start.
    bool recoveredHistory() const { return recoveredHistory_; }

    // The history.
    void insert(const WatchEvent& event);
    // Room for `count` more entries at the front, where new entries go, made in one step: a burst of
    // inserts then neither moves the list nor grows it bit by bit. Changes no entry; when the entries
    // had to move for it, eventsChanged tells those who point into the list.
    void makeRoomForNewEntries(qsizetype count);
    void endEvent(const QUuid& id, Date at, bool interrupted);
    void remove(const QSet<QUuid>& ids);
    void clear();
    void prune(std::int64_t days, Date now);
    // Hands what must be written to the writer now. `wait` writes both files and returns when done
    // (on this thread when the writer has no save to write first).
    // Without `wait`, a save waits while the writer still writes the last one, and after it for as
    // long again as that one took: it then goes with the newest history.
    void flush(bool wait);

    // The writer thread (tests hold or slow its jobs).
    HistoryWriter& writer() { return writer_; }
    // Whether a save handed to the writer has not been reported back yet.
    bool saveInFlight() const { return savesInFlight_ > 0; }

    // The two sets.
    bool markSeen(const QString& key);
    void mute(const QString& bundleID);
    void unmute(const QString& bundleID);
    void resetAlertPreferences();

signals:
    void eventsChanged(const QList<WatchEvent>& events);
    // Beside every eventsChanged that changes an entry: what changed. Entries that only moved in
    // memory (room made for a burst) are the same entries at the same places, and are not told here.
    void eventsEdited(const kv::EventsEdit& edit);
    void trustedChanged(const QSet<QString>& trusted);
    void storageNoticeChanged(const std::optional<QString>& notice);

private:
    void load(std::optional<unsigned> owner);
    void setTrusted(QSet<QString> trusted);
    void setStorageNotice(std::optional<QString> notice);
    void eventsEdit(EventsEdit edit);
    void markEventsDirty();
    void markStateDirty();
    void scheduleSave();
    bool holdSave();
    void onWritten(bool events, bool state, Uptime handed, const HistoryWriter::Outcome& outcome);
    void showSaveOutcome();
    // After a failed save, sets the next try (a back-off that a successful save starts afresh).
    void retryFailedSave(bool failed);

    Clock& clock_;
    Scheduler& scheduler_;
    QList<WatchEvent> events_;
    // Changes events_ and hands the same change to the writer's copy with the next save.
    void change(HistoryMirror::Change change);
    // The writer's copy of the entries (none while nothing can be saved), and the changes made to
    // events_ since the last save that it has not had yet.
    std::shared_ptr<HistoryMirror> mirror_;
    HistoryMirror::Changes changes_;
    QSet<QString> trusted_;
    std::optional<QString> storageNotice_;
    QString directory_;
    QSet<QString> seen_;
    QString eventsPath_;
    QString statePath_;
    HistoryWriter writer_;
    ScopedTimer deferredSave_;
    std::optional<Uptime> oldestUnsaved_;
    // Saves handed to the writer and not yet reported back; a save held until they are; and the
    // writer's rest after the last save reported, before which no save is handed over.
    int savesInFlight_ = 0;
    bool saveWaiting_ = false;
    Uptime restUntil_{};
    Micros retryDelay_ = std::chrono::seconds(1);
    bool canSave_ = true;
    bool recoveredHistory_ = false;
    bool eventsDirty_ = false;
    bool stateDirty_ = false;
    // A file whose last write failed and that no later write has saved yet.
    bool eventsUnsaved_ = false;
    bool stateUnsaved_ = false;
};

} // namespace kv
