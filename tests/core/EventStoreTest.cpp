#include "core/EventStore.h"
#include "support/FullDisk.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

class EventStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<EventStore> open() {
        return std::make_unique<EventStore>(dir.file("data"), clock, sched);
    }
    std::optional<QList<WatchEvent>> savedEvents() const {
        return HistoryFiles::decodeEvents(readBytes(dir.file("data/events.json")));
    }
    std::optional<HistoryFiles::State> savedState() const {
        return HistoryFiles::decodeState(readBytes(dir.file("data/state.json")));
    }
    QList<QString> titles(const EventStore& s) const {
        QList<QString> out;
        for (const WatchEvent& e : s.events()) out.append(e.title.value_or(QStringLiteral("-")));
        return out;
    }

    TempDir dir;
    ManualClock clock;
    ManualScheduler sched{clock};
};

TEST_F(EventStoreTest, InsertKeepsNewestFirstAndPutsEqualStartsBeforeOlderInserts) {
    auto store = open();
    QSignalSpy changed(store.get(), &EventStore::eventsChanged);
    store->insert(deviceEvent(10, "B"));
    store->insert(deviceEvent(20, "A"));
    store->insert(deviceEvent(10, "C")); // same start as B: stands before it
    store->insert(deviceEvent(5, "D"));  // older than all: appended
    EXPECT_EQ(titles(*store), (QList<QString>{"A", "C", "B", "D"}));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last().at(0).value<QList<WatchEvent>>(), store->events());
}

// Room made for a burst changes no entry and schedules no save; only when the entries had to move
// for it are those pointing into the list told.
TEST_F(EventStoreTest, RoomForABurstChangesNoEntryAndTellsOnlyWhenTheEntriesMoved) {
    auto store = open();
    for (int i = 0; i < 3; ++i) store->insert(deviceEvent(10 + i, "x"));
    store->flush(true);
    // Nothing here holds a copy of the list (a copy would make every change copy it).
    const QByteArray before = HistoryFiles::encodeEvents(QList<WatchEvent>(store->events().begin(), store->events().end()));
    int changed = 0;
    QObject::connect(store.get(), &EventStore::eventsChanged, [&] { ++changed; });
    const std::size_t pending = sched.pendingCount();

    store->makeRoomForNewEntries(1);
    const WatchEvent* const first = &store->events().first();
    const int told = changed;
    store->makeRoomForNewEntries(1); // the room is there already: nothing moves
    EXPECT_EQ(&store->events().first(), first);
    EXPECT_EQ(changed, told);
    store->makeRoomForNewEntries(100'000); // far more than there is room for: the entries move
    EXPECT_NE(&store->events().first(), first);
    EXPECT_EQ(changed, told + 1);
    EXPECT_EQ(HistoryFiles::encodeEvents(QList<WatchEvent>(store->events().begin(), store->events().end())), before);
    EXPECT_EQ(sched.pendingCount(), pending) << "nothing to save";
    const WatchEvent* const moved = &store->events().first();
    store->insert(deviceEvent(99, "new"));
    EXPECT_EQ(&store->events()[1], moved) << "and the burst then finds its room";
}

TEST_F(EventStoreTest, EndEventClampsToStartSetsOrClearsInterruptedAndIgnoresUnknownIds) {
    auto store = open();
    WatchEvent live = liveSession(100);
    store->insert(live);
    store->flush(false);
    ASSERT_EQ(sched.pendingCount(), 0u);

    store->endEvent(QUuid::createUuid(), at(200), true);
    EXPECT_EQ(sched.pendingCount(), 0u) << "an unknown id schedules no save";

    store->endEvent(live.id, at(50), true);
    EXPECT_EQ(store->events()[0].end, at(100)) << "an end before the start becomes the start";
    EXPECT_EQ(store->events()[0].interrupted, std::optional<bool>(true));
    EXPECT_EQ(sched.pendingCount(), 1u);

    store->endEvent(live.id, at(300), false);
    EXPECT_EQ(store->events()[0].end, at(300)) << "an entry with an end gets the new one";
    EXPECT_EQ(store->events()[0].interrupted, std::nullopt) << "false makes it absent, not a present false";
}

TEST_F(EventStoreTest, RemoveAndClear) {
    auto store = open();
    const WatchEvent live = liveSession(40);
    const WatchEvent a = deviceEvent(30, "a"), b = deviceEvent(20, "b"), c = deviceEvent(10, "c");
    for (const auto& e : {a, b, c, live}) store->insert(e);
    store->flush(false);

    store->remove({});
    EXPECT_EQ(sched.pendingCount(), 0u) << "an empty set does nothing";
    store->remove({QUuid::createUuid()});
    EXPECT_EQ(store->events().size(), 4);
    EXPECT_EQ(sched.pendingCount(), 1u) << "unknown ids still schedule a save";
    store->remove({b.id});
    EXPECT_EQ(titles(*store), (QList<QString>{"-", "a", "c"}));

    store->clear();
    ASSERT_EQ(store->events().size(), 1);
    EXPECT_EQ(store->events()[0].id, live.id) << "live entries survive clearing";
}

TEST_F(EventStoreTest, PruneKeepsTheCutOffLiveEntriesAndSurvivesHugeDayCounts) {
    auto store = open();
    const Date now = at(1'000'000);
    WatchEvent exact = deviceEvent(0, "exact"), older = deviceEvent(0, "older"), live = liveSession(0);
    exact.end = now - std::chrono::seconds(86'400);
    older.end = now - std::chrono::seconds(86'401);
    live.start = at(-10'000'000);
    for (const auto& e : {exact, older, live}) store->insert(e);
    store->flush(false);

    for (std::int64_t days : {std::int64_t(0), std::int64_t(-5), std::int64_t(1'000'000'000'000'000),
                              std::numeric_limits<std::int64_t>::max(), std::int64_t(110'000'000)}) {
        store->prune(days, now);
        EXPECT_EQ(store->events().size(), 3) << days;
        EXPECT_EQ(sched.pendingCount(), 0u) << days << ": nothing changed, nothing to save";
    }
    store->prune(1, now);
    EXPECT_EQ(titles(*store), (QList<QString>{"exact", "-"}));
    EXPECT_EQ(sched.pendingCount(), 1u);
}

TEST_F(EventStoreTest, SaveComesAtMostThreeSecondsAfterTheOldestChange) {
    auto store = open();
    SaveReports reports(*store);
    // A change every 0.5 s from time 0: the save is due at 3.0 s however often changes come.
    for (int i = 0; i <= 5; ++i) {
        store->insert(deviceEvent(i, QString::number(i)));
        ASSERT_EQ(sched.nextDue(), i == 0 ? seconds(0.75) : std::min(seconds(0.75), seconds(3.0 - 0.5 * i))) << i;
        sched.advance(0.5);
    }
    ASSERT_EQ(sched.pendingCount(), 0u) << "saved at 3.0 s";
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(savedEvents()->size(), 6) << "the save holds every change up to 2.5 s";
    EXPECT_FALSE(QFileInfo::exists(dir.file("data/state.json"))) << "state was not changed";

    // A single change saves 0.75 s later.
    store->insert(deviceEvent(10));
    EXPECT_EQ(sched.nextDue(), seconds(0.75));
    sched.advance(0.74);
    EXPECT_EQ(sched.pendingCount(), 1u);
    sched.advance(0.01);
    EXPECT_EQ(sched.pendingCount(), 0u);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(savedEvents()->size(), 7);
    EXPECT_EQ(store->storageNotice(), std::nullopt);
}

TEST_F(EventStoreTest, TheSetsScheduleSavesOnlyForRealChangesAndSaveSorted) {
    auto store = open();
    QSignalSpy trusted(store.get(), &EventStore::trustedChanged);
    EXPECT_TRUE(store->markSeen("com.b|mic"));
    EXPECT_FALSE(store->markSeen("com.b|mic"));
    EXPECT_EQ(sched.pendingCount(), 0u) << "markSeen schedules nothing itself";

    store->mute("com.b");
    EXPECT_EQ(sched.pendingCount(), 1u);
    store->flush(false);
    store->mute("com.b");
    store->unmute("com.other");
    EXPECT_EQ(sched.pendingCount(), 0u) << "no change, no save";
    EXPECT_EQ(trusted.count(), 1);

    // Code-point order: U+FF21 (one UTF-16 unit) sorts before U+1F600 (a surrogate pair).
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), wide = QString::fromUtf8("\xEF\xBC\xA1");
    for (const QString& id : {emoji, wide, QStringLiteral("com.a"), QStringLiteral("Z")}) store->mute(id);
    store->markSeen("com.a|camera");
    store->flush(true);
    ASSERT_TRUE(savedState());
    EXPECT_EQ(savedState()->trusted, (QStringList{"Z", "com.a", "com.b", wide, emoji}));
    EXPECT_EQ(savedState()->seen, (QStringList{"com.a|camera", "com.b|mic"}));

    store->resetAlertPreferences();
    store->resetAlertPreferences();
    EXPECT_EQ(trusted.count(), 7) << "reset always publishes";
    EXPECT_EQ(sched.pendingCount(), 1u);
    EXPECT_TRUE(store->markSeen("com.b|mic")) << "every app counts as new again";
    store->flush(true);
    EXPECT_EQ(savedState(), (HistoryFiles::State{{}, {"com.b|mic"}}));
}

TEST_F(EventStoreTest, FlushWaitWritesBothFilesEvenWhenCleanAndOwnerOnly) {
    auto store = open();
    EXPECT_EQ(modeOf(dir.file("data")), 0700u);
    store->flush(false);
    EXPECT_FALSE(QFileInfo::exists(dir.file("data/events.json"))) << "nothing dirty, nothing written";
    store->flush(true); // returns only when written
    EXPECT_EQ(readBytes(dir.file("data/events.json")), "[]");
    EXPECT_EQ(readBytes(dir.file("data/state.json")), R"({"trusted":[],"seen":[]})");
    EXPECT_EQ(modeOf(dir.file("data/events.json")), 0600u);
    EXPECT_EQ(modeOf(dir.file("data/state.json")), 0600u);
}

// A folder in place of "events.json" makes its atomic replacement fail, also for root.
TEST_F(EventStoreTest, AFailedWriteKeepsItsFileDirtyUntilAWriteOfThatFileSucceeds) {
    auto store = open();
    SaveReports reports(*store);
    ASSERT_TRUE(QDir().mkpath(dir.file("data/events.json/blocker")));
    store->insert(deviceEvent(1, "held"));
    store->flush(false); // events fail
    store->mute("com.x");
    store->flush(false); // waits for the save being written, then goes with the held entry too
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);
    EXPECT_FALSE(savedState()) << "the failing events file stops the save before the state";

    ASSERT_TRUE(QDir(dir.file("data/events.json")).removeRecursively());
    store->unmute("com.x"); // a change of the state alone
    sched.advance(0.75);
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_EQ(store->storageNotice(), std::nullopt);
    ASSERT_TRUE(savedEvents());
    EXPECT_EQ(*savedEvents(), store->events()) << "the held entry is written by the next save";
    EXPECT_EQ(savedState(), (HistoryFiles::State{{}, {}}));
}

TEST_F(EventStoreTest, AnUnwritableFolderHoldsEverythingUntilTheNextSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write permission";
    auto store = open();
    SaveReports reports(*store);
    const QByteArray folder = QFile::encodeName(dir.file("data"));
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    store->insert(deviceEvent(1));
    store->mute("com.y");
    sched.advance(0.75);
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);
    EXPECT_FALSE(QFileInfo::exists(dir.file("data/events.json")));

    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    store->markSeen("com.y|mic");
    store->insert(deviceEvent(2));
    sched.advance(0.75);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(store->storageNotice(), std::nullopt);
    EXPECT_EQ(savedEvents()->size(), 2);
    EXPECT_EQ(savedState(), (HistoryFiles::State{{"com.y"}, {"com.y|mic"}}));
}

TEST_F(EventStoreTest, AStoreThatIsGoneIsNotSavedAndDropsLateReports) {
    auto store = open();
    store->insert(deviceEvent(1));
    store->flush(false);     // a job in flight; its report arrives after the store is gone
    store->insert(deviceEvent(2));
    store = nullptr;         // waits for the job in flight
    sched.advance(5.0);      // the pending save does not run
    QCoreApplication::processEvents();
    EXPECT_EQ(savedEvents()->size(), 1);
}

// Holds each job of the writer thread at its start until the test opens the gate, and counts them.
class WriterGate {
public:
    // On the writer thread.
    void enter() {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool waitEntered(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= n; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
};

class SlowSaveTest : public EventStoreTest {
protected:
    // A save that is still being written 8 s (virtual) after it was handed over, while a use a
    // second comes in and the state changes: every save deadline passes meanwhile.
    void burstDuringASlowSave() {
        store->writer().setJobHook([this] { gate.enter(); });
        store->insert(deviceEvent(0, "first"));
        sched.advance(0.75);
        ASSERT_TRUE(gate.waitEntered(1));
        for (int i = 1; i <= 10; ++i) {
            store->insert(deviceEvent(i, QString::number(i)));
            sched.advance(0.5);
        }
        store->mute("com.example.muted");
        sched.advance(3.0);
    }

    // A test that stopped early lets the held job finish before the store waits for it.
    void TearDown() override {
        gate.open();
        store.reset();
    }

    WriterGate gate;
    std::unique_ptr<EventStore> store = open();
};

TEST_F(SlowSaveTest, ChangesDuringASlowSaveEndInOneFurtherSaveOfTheNewestHistoryAfterAsLongAgain) {
    SaveReports reports(*store);
    burstDuringASlowSave();
    gate.open();
    ASSERT_TRUE(reports.waitFor(1));
    // The save took 8 s: the next one waits as long again after it.
    ASSERT_EQ(sched.pendingCount(), 1u) << "one save waits";
    EXPECT_EQ(sched.nextDue(), seconds(8.0));
    sched.advance(7.9);
    EXPECT_EQ(sched.pendingCount(), 1u);
    sched.advance(0.1);
    EXPECT_EQ(sched.pendingCount(), 0u);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(store->storageNotice(), std::nullopt);
    ASSERT_TRUE(savedEvents());
    EXPECT_EQ(*savedEvents(), store->events());
    EXPECT_EQ(savedState(), (HistoryFiles::State{{"com.example.muted"}, {}}));
    store.reset(); // every job handed over has run once it is gone
    EXPECT_EQ(gate.entered(), 2);
}

TEST_F(SlowSaveTest, AQuitDuringASlowSaveWritesTheNewestHistoryRightAfterIt) {
    burstDuringASlowSave();
    gate.open();
    store->flush(true);
    ASSERT_TRUE(savedEvents());
    EXPECT_EQ(*savedEvents(), store->events());
    EXPECT_EQ(savedState(), (HistoryFiles::State{{"com.example.muted"}, {}}));
    store.reset();
    EXPECT_EQ(gate.entered(), 2) << "the save being written, then the quit's, and none between";
}

} // namespace

namespace {

// Saves three entries in `folder`, then a fourth once `fillDisk` has left no room: the failure shows,
// the saved file stays whole, and the next start loads it without taking it for damaged.
void fullDiskKeepsTheSavedHistory(const QString& folder, const std::function<void()>& fillDisk) {
    ManualClock clock;
    ManualScheduler sched(clock);
    auto store = std::make_unique<EventStore>(folder, clock, sched);
    SaveReports reports(*store);
    for (int i = 1; i <= 3; ++i) store->insert(deviceEvent(i, QStringLiteral("entry %1").arg(i)));
    store->mute("com.example.muted");
    store->flush(true);
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_EQ(store->storageNotice(), std::nullopt);
    const QByteArray events = readBytes(folder + "/events.json");
    const QByteArray state = readBytes(folder + "/state.json");

    fillDisk();
    store->insert(deviceEvent(4));
    store->mute("com.example.other");
    store->flush(true);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);
    EXPECT_EQ(readBytes(folder + "/events.json"), events);
    EXPECT_EQ(readBytes(folder + "/state.json"), state);
    const QList<WatchEvent> saved = store->events().mid(1);
    store.reset();

    EventStore again(folder, clock, sched);
    EXPECT_EQ(again.storageNotice(), std::nullopt);
    EXPECT_FALSE(again.recoveredHistory());
    EXPECT_EQ(again.events(), saved);
    EXPECT_EQ(again.trusted(), QSet<QString>{"com.example.muted"});
}

} // namespace

TEST(EventStoreFullDisk, AWriteCutShortKeepsTheSavedHistory) {
    TempDir dir;
    // Writes past 64 bytes fail as on a full disk, on any file system and for any user.
    std::optional<FileSizeLimit> limit;
    fullDiskKeepsTheSavedHistory(dir.file("data"), [&] { limit.emplace(64); });
}

TEST(EventStoreFullDisk, AFullFileSystemKeepsTheSavedHistory) {
    SmallTmpfs disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error().toStdString();
    fullDiskKeepsTheSavedHistory(disk.file("data"), [&] { ASSERT_TRUE(disk.fill()); });
}

namespace {

// Two uses made and ended while `block` leaves no room: the failed save is tried again on its own, a
// second later, then twice as long after each failure up to a minute, never sooner; once `unblock`
// makes room, the next try writes both uses with no further change, the notice goes, and no more tries
// are set. A later failure starts again from a second.
void failedSaveIsTriedAgainUntilItSucceeds(const QString& folder, const std::function<bool()>& block,
                                           const std::function<bool()>& unblock) {
    ManualClock clock;
    ManualScheduler sched(clock);
    auto store = std::make_unique<EventStore>(folder, clock, sched);
    SaveReports reports(*store);
    store->flush(true);
    ASSERT_TRUE(reports.waitFor(1));

    ASSERT_TRUE(block());
    const WatchEvent mic = liveSession(10), camera = liveSession(12, QStringLiteral("com.example.cam"));
    store->insert(mic);
    store->insert(camera);
    store->endEvent(mic.id, at(20), false);
    store->endEvent(camera.id, at(22), false);
    sched.advance(0.75);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);

    int tries = 2;
    for (const double delay : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0}) {
        SCOPED_TRACE(delay);
        sched.advance(delay - 0.01);
        EXPECT_FALSE(store->saveInFlight()) << "no try before its time";
        EXPECT_EQ(reports.count(), tries);
        sched.advance(0.01);
        ASSERT_TRUE(reports.waitFor(++tries));
        EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);
    }

    ASSERT_TRUE(unblock());
    sched.advance(60.0);
    ASSERT_TRUE(reports.waitFor(++tries));
    EXPECT_EQ(store->storageNotice(), std::nullopt);
    const auto saved = HistoryFiles::decodeEvents(readBytes(folder + "/events.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, store->events());
    ASSERT_EQ(saved->size(), 2);
    EXPECT_TRUE(saved->at(0).end && saved->at(1).end) << "both uses are saved ended";
    EXPECT_EQ(sched.pendingCount(), 0u) << "nothing left to try";

    ASSERT_TRUE(block());
    store->insert(deviceEvent(30));
    sched.advance(0.75);
    ASSERT_TRUE(reports.waitFor(++tries));
    EXPECT_EQ(store->storageNotice(), EventStore::kSaveFailed);
    ASSERT_TRUE(unblock());
    sched.advance(1.0);
    ASSERT_TRUE(reports.waitFor(++tries));
    EXPECT_EQ(store->storageNotice(), std::nullopt) << "the back-off starts again from a second";
    EXPECT_EQ(HistoryFiles::decodeEvents(readBytes(folder + "/events.json")), store->events());
}

} // namespace

TEST(EventStoreFullDisk, AFailedSaveIsTriedAgainAndLandsSoonAfterRoomComesBack) {
    SmallTmpfs disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error().toStdString();
    failedSaveIsTriedAgainUntilItSucceeds(
        disk.file("data"), [&] { return disk.fill(); },
        [&] { return QFile::remove(disk.file(QStringLiteral("filler"))); });
}

// Where no file system can be mounted: a folder in place of the history file fails its replacement,
// also for root.
TEST(EventStoreFullDisk, AFailedSaveIsTriedAgainAndLandsOnceTheWriteCanSucceed) {
    TempDir dir;
    const QString blocker = dir.file("data/events.json");
    failedSaveIsTriedAgainUntilItSucceeds(
        dir.file("data"),
        [&] { return QFile::remove(blocker) && QDir().mkpath(blocker + "/blocker"); },
        [&] { return QDir(blocker).removeRecursively(); });
}
