/*
 * Checks how EventStore loads, protects and saves events.json and state.json in its folder. The
 * constructor reads the files, so a test prepares folder and files first, opens the store, and
 * then looks at entries, notice, modes and what lies on disk. Damaged content is moved to a
 * recovery file and saving goes on; a folder or file the store may not use stays as it is and the
 * history is held in memory. Time is manual, so a delayed save becomes due when a test advances
 * the scheduler, while flush() saves at once.
 */
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Tests make damaged variants by replacing exact pieces of this text, such as "device":"lid" or
// "Lid opened". If a piece changes here, the replacement finds nothing and the variant silently
// stays valid.
const QByteArray kEntry =
    R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","device":"lid","title":"Lid opened",)"
    R"("start":"2025-03-14T09:26:53Z","end":"2025-03-14T09:26:53Z","whileAway":true,"firstTime":false})";

class HistoryFilesTest : public ::testing::Test {
protected:
    QString data() const { return dir.file("data"); }
    QString file(const QString& name) const { return dir.file("data/" + name); }
    // A fatal failure here keeps the test body from running, so no test works on a missing folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data())); }
    // Reads the files at once, so they must be written before this call. `owner` replaces the user
    // id that the folder is expected to belong to.
    std::unique_ptr<EventStore> open(std::optional<unsigned> owner = std::nullopt) {
        return std::make_unique<EventStore>(data(), clock, sched, owner);
    }
    QStringList recoveryFiles(const QString& base) const {
        return QDir(data()).entryList({base + "-recovery-*.json"}, QDir::Files);
    }

    TempDir dir;
    ManualClock clock;
    // Refers to the clock above, so it must stay declared after it.
    ManualScheduler sched{clock};
};

TEST_F(HistoryFilesTest, FirstRunCreatesTheFolderOwnerOnlyAndStartsEmpty) {
    // Neither the folder nor its parents exist yet. The parent is checked as well, since each
    // created level must be closed to other users.
    EventStore store(dir.file("a/b/data"), clock, sched);
    EXPECT_EQ(modeOf(dir.file("a")), 0700u);
    EXPECT_EQ(modeOf(dir.file("a/b/data")), 0700u);
    EXPECT_TRUE(store.canSave());
    EXPECT_TRUE(store.events().isEmpty());
    EXPECT_EQ(store.storageNotice(), std::nullopt);
    EXPECT_EQ(store.directory(), dir.file("a/b/data"));

    store.mute("com.example");
    sched.advance(0.75);
    // Advancing the scheduler only starts the save; the file appears later in real time, so this
    // polls for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.file("a/b/data/state.json")); }, 10'000));
    EXPECT_EQ(modeOf(dir.file("a/b/data/state.json")), 0600u);
    EXPECT_FALSE(QFileInfo::exists(dir.file("a/b/data/events.json"))) << "only what changed is written";
}

TEST_F(HistoryFilesTest, FolderThatCannotBeUsedHoldsEverythingInMemory) {
    TempDir other;
    struct Case { const char* name; std::function<void(const QString&)> make; std::optional<unsigned> owner; };
    // The last row creates an ordinary folder of the current user and tells the store to expect
    // another user id. That gives the foreign case without root rights.
    const Case cases[] = {
        {"a plain file", [](const QString& p) { writeBytes(p, "x"); }, std::nullopt},
        {"a link to a folder", [&](const QString& p) { QFile::link(other.path(), p); }, std::nullopt},
        {"another user's folder", [](const QString& p) { QDir().mkpath(p); }, ::geteuid() + 1},
    };
    for (const Case& c : cases) {
        // The index of the row gives each case its own path: f-0, f-1, f-2.
        const QString path = dir.file(QString("f-%1").arg(&c - cases));
        c.make(path);
        EventStore store(path, clock, sched, c.owner);
        EXPECT_FALSE(store.canSave()) << c.name;
        EXPECT_EQ(store.storageNotice(), EventStore::kFolderUnavailable) << c.name;
        store.insert(deviceEvent(1));
        store.mute("com.a");
        EXPECT_EQ(store.events().size(), 1) << c.name << ": the history works in memory";
        // Two changes were made and still no save may be waiting. The forced flush below must not
        // get around this either.
        EXPECT_EQ(sched.pendingCount(), 0u) << c.name;
        store.flush(true);
        EXPECT_EQ(store.storageNotice(), EventStore::kFolderUnavailable) << c.name;
    }
    EXPECT_TRUE(QDir(other.path()).isEmpty()) << "nothing is written through the link";
}

TEST_F(HistoryFilesTest, ExistingFolderAndFilesGetOwnerOnlyModes) {
    ASSERT_EQ(::chmod(QFile::encodeName(data()).constData(), 0755), 0);
    ASSERT_TRUE(writeBytes(file("events.json"), "[" + kEntry + "]", 0644));
    // Without root rights a file of mode 0000 cannot be opened even by its owner. The trusted
    // entry can be read only if the mode is mended before the file is opened.
    ASSERT_TRUE(writeBytes(file("state.json"), R"({"trusted":["a"],"seen":[]})", 0000));
    auto store = open();
    EXPECT_EQ(modeOf(data()), 0700u);
    EXPECT_EQ(modeOf(file("events.json")), 0600u);
    EXPECT_EQ(modeOf(file("state.json")), 0600u);
    EXPECT_EQ(store->events().size(), 1);
    EXPECT_EQ(store->trusted(), QSet<QString>{"a"});
    EXPECT_EQ(store->storageNotice(), std::nullopt);
}

TEST_F(HistoryFilesTest, DamagedEventsAreMovedAsideAndAFreshFileIsSaved) {
    // One bad part condemns the whole file: the row with ",{}" holds a valid entry first, and it
    // is not kept. The fourth row fails for the half second in its start.
    const QByteArray damaged[] = {
        "{}",
        "",
        "[" + QByteArray(kEntry).replace(R"("device":"lid")", R"("sensor":"keyboard")") + "]",
        "[" + QByteArray(kEntry).replace(R"("start":"2025-03-14T09:26:53Z")", R"("start":"2025-03-14T09:26:53.5Z")") + "]",
        "[" + kEntry + ",{}]",
        // Read by a lenient decoder, refused by a conforming one: a raw tab inside the title.
        "[" + QByteArray(kEntry).replace(R"("Lid opened")", "\"Lid\topened\"") + "]",
    };
    for (const QByteArray& bytes : damaged) {
        // A fresh folder for each row, so that exactly one recovery file can be expected.
        TempDir local;
        const QString folder = local.file("data");
        QDir().mkpath(folder);
        writeBytes(folder + "/events.json", bytes);
        EventStore store(folder, clock, sched);
        const QStringList moved = QDir(folder).entryList({"events-recovery-*.json"});
        ASSERT_EQ(moved.size(), 1) << bytes.constData();
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                        "events-recovery-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json"))
                        .match(moved[0]).hasMatch()) << moved[0].toStdString();
        // Moving aside must keep the bytes exactly, since this is now the sole copy of the old
        // history.
        EXPECT_EQ(readBytes(folder + "/" + moved[0]), bytes);
        EXPECT_TRUE(store.events().isEmpty());
        EXPECT_TRUE(store.recoveredHistory());
        EXPECT_EQ(store.storageNotice(), EventStore::kRecovered);

        // Set up before the insert, so that the report of the save cannot come before anyone
        // listens.
        SaveReports reports(store);
        store.insert(deviceEvent(1));
        sched.advance(0.75);
        ASSERT_TRUE(reports.waitFor(1));
        EXPECT_EQ(HistoryFiles::decodeEvents(readBytes(folder + "/events.json")), store.events());
        EXPECT_EQ(store.storageNotice(), EventStore::kRecovered) << "the recovery notice stays after a save";
    }
}

TEST_F(HistoryFilesTest, DamagedStateIsMovedAsideAndBothSetsStartEmpty) {
    // The "seen" list is absent, which makes the whole file damaged; the well-formed trusted list
    // is not kept either.
    ASSERT_TRUE(writeBytes(file("state.json"), R"({"trusted":["com.a"]})"));
    auto store = open();
    EXPECT_EQ(recoveryFiles("state").size(), 1);
    EXPECT_TRUE(store->trusted().isEmpty());
    EXPECT_TRUE(store->markSeen("com.a|mic"));
    EXPECT_EQ(store->storageNotice(), EventStore::kRecovered);
}

TEST_F(HistoryFilesTest, FilesThatAreNotOursAreNeverReadNorOverwritten) {
    TempDir other;
    const QString target = other.file("events.json");
    ASSERT_TRUE(writeBytes(target, "[" + kEntry + "]"));
    // `make` returns whether the situation could be set up; false skips the row.
    struct Case { const char* name; std::function<bool()> make; };
    const Case cases[] = {
        {"a link to a valid file", [&] { return QFile::link(target, file("events.json")); }},
        {"a folder", [&] { return QDir().mkpath(file("events.json")); }},
        // Handing a file to another account needs root; other users skip this case.
        {"another user's file", [&] {
             return ::geteuid() == 0 && writeBytes(file("events.json"), "[" + kEntry + "]")
                 && ::chown(QFile::encodeName(file("events.json")).constData(), 4242, 4242) == 0;
         }},
    };
    for (const Case& c : cases) {
        // Clears what the row before left. QFile::remove deletes a link itself and not its target,
        // and the next line handles the folder case.
        QFile::remove(file("events.json"));
        QDir(file("events.json")).removeRecursively();
        if (!c.make()) continue;
        const QFileInfo before(file("events.json"));
        auto store = open();
        EXPECT_FALSE(store->canSave()) << c.name;
        EXPECT_EQ(store->storageNotice(), EventStore::kUnreadable) << c.name;
        EXPECT_TRUE(store->events().isEmpty()) << c.name;
        // A changed history and a forced flush are the strongest push to write, and the entry on
        // disk must still stay as it was.
        store->insert(deviceEvent(5));
        store->flush(true);
        const QFileInfo after(file("events.json"));
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.name;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.name;
        EXPECT_TRUE(recoveryFiles("events").isEmpty()) << c.name;
    }
    EXPECT_EQ(readBytes(target), "[" + kEntry + "]") << "the link's target is untouched";
}

TEST_F(HistoryFilesTest, ADamagedStateAfterUnreadableEventsKeepsTheHeldInMemoryNotice) {
    ASSERT_TRUE(QDir().mkpath(file("events.json")));
    ASSERT_TRUE(writeBytes(file("state.json"), "not json"));
    auto store = open();
    // The damaged state is still moved aside, although the store cannot save. That would normally
    // give the recovery notice, but the graver one about events.json has to remain.
    EXPECT_EQ(recoveryFiles("state").size(), 1);
    EXPECT_FALSE(store->canSave());
    EXPECT_EQ(store->storageNotice(), EventStore::kUnreadable);
}

// The reverse of the test above: here the recovery notice comes first and the unreadable state
// file must replace it. Together they show that the order of the two faults does not matter.
TEST_F(HistoryFilesTest, UnreadableStateAfterDamagedEventsWins) {
    ASSERT_TRUE(writeBytes(file("events.json"), "[1]"));
    ASSERT_TRUE(QDir().mkpath(file("state.json")));
    auto store = open();
    EXPECT_EQ(recoveryFiles("events").size(), 1);
    EXPECT_EQ(store->storageNotice(), EventStore::kUnreadable);
}

TEST_F(HistoryFilesTest, LoadingSortsNewestFirstStablyAndClosesOpenEntries) {
    auto entry = [](const char* id, const char* start, const char* extra) {
        return QByteArray(R"({"id":")") + id + R"(","start":")" + start + R"(","whileAway":false,"firstTime":false)"
             + extra + "}";
    };
    // In UTC the starts are 09:00, 10:00, 10:00 and 11:00. Entries 2 and 3 tie, so only a stable
    // sort is sure to give 4, 2, 3, 1. Entry 2 has no end and entry 3 a null one, and both count
    // as open.
    const QByteArray file1 = "["
        + entry("00000000-0000-0000-0000-000000000001", "2025-03-14T09:00:00Z", R"(,"end":"2025-03-14T09:01:00Z")") + ","
        + entry("00000000-0000-0000-0000-000000000002", "2025-03-14T10:00:00+00:00", "") + ","
        + entry("00000000-0000-0000-0000-000000000003", "2025-03-14T12:00:00+02:00", R"(,"end":null,"note":1)") + ","
        + entry("00000000-0000-0000-0000-000000000004", "2025-03-14T11:00:00Z", R"(,"end":"2025-03-14T11:00:05Z")") + "]";
    ASSERT_TRUE(writeBytes(file("events.json"), file1));
    auto store = open();
    ASSERT_EQ(store->events().size(), 4);
    QStringList order;
    for (const WatchEvent& e : store->events()) order << e.id.toString(QUuid::WithoutBraces).right(1);
    EXPECT_EQ(order, (QStringList{"4", "2", "3", "1"})) << "12:00+02:00 equals 10:00Z and keeps its file order";
    const WatchEvent& open2 = store->events()[1];
    // With no known end, the entry is closed at its own start and marked as interrupted. Entry 4
    // had an end, so its mark stays unset.
    EXPECT_EQ(open2.end, open2.start);
    EXPECT_EQ(open2.interrupted, std::optional<bool>(true));
    EXPECT_EQ(store->events()[0].interrupted, std::nullopt);
    EXPECT_EQ(sched.pendingCount(), 0u) << "closing open entries schedules no save";
    store->flush(false);
    EXPECT_EQ(readBytes(file("events.json")), file1) << "and marks nothing to be written";

    // A forced flush writes even with no change waiting, so the closed entries now reach the file.
    store->flush(true);
    EXPECT_EQ(HistoryFiles::decodeEvents(readBytes(file("events.json"))), store->events());
}

// However the history was read (as written, the general way, or needing its order mended), the first
// new entries go in front of it without moving the loaded ones.
TEST_F(HistoryFilesTest, ALoadedHistoryTakesNewEntriesInFrontWithoutMovingIt) {
    // `i` has to be a single digit: it completes both the last group of the id and the hour, so 3
    // gives 03:00:00Z.
    auto entry = [](int i, const char* extra) {
        return QByteArray(R"({"id":"00000000-0000-0000-0000-00000000000)") + QByteArray::number(i)
             + R"(","start":"2025-03-14T0)" + QByteArray::number(i) + R"(:00:00Z","end":"2025-03-14T09:30:00Z",)"
             + R"("whileAway":false,"firstTime":false)" + extra + "}";
    };
    const struct {
        const char* what;
        QByteArray text;
    } files[] = {
        {"as written", "[" + entry(3, "") + "," + entry(2, "") + "," + entry(1, "") + "]"},
        {"the general way", "[" + entry(3, R"(,"note":[1])") + "," + entry(2, "") + "," + entry(1, "") + "]"},
        {"out of order", "[" + entry(1, "") + "," + entry(3, "") + "," + entry(2, "") + "]"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(writeBytes(file("events.json"), f.text));
        auto store = open();
        ASSERT_EQ(store->events().size(), 3);
        // The addresses of the loaded elements serve as proof. If an insert moved the list to
        // another block or shifted its old entries, they would no longer match after the loop.
        const WatchEvent* const first = &store->events().first();
        const WatchEvent* const last = &store->events().last();
        for (int k = 0; k < 100; ++k) {
            WatchEvent e;
            e.id = QUuid::createUuid();
            e.start = clock.now();
            store->insert(e);
        }
        // The hundred new entries take indexes 0 to 99, so the entry that was first now stands at
        // 100, at the same address as before.
        EXPECT_EQ(&store->events()[100], first);
        EXPECT_EQ(&store->events().last(), last);
        store.reset();
    }
}

TEST_F(HistoryFilesTest, WrittenFilesAreCompactWithEscapedSlashes) {
    WatchEvent e = deviceEvent(0, "Screenshot saved");
    // Given in lower case and with braces; the file must hold it in upper case without them.
    e.id = QUuid("{6b29fc40-ca47-1067-b31d-00dd010662da}");
    e.detail = "/Users/me/Desktop";
    QByteArray bytes = HistoryFiles::encodeEvents({e});
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("detail":"\/Users\/me\/Desktop")")) << bytes.constData();
    EXPECT_TRUE(bytes.contains(R"("id":"6B29FC40-CA47-1067-B31D-00DD010662DA")"));
    EXPECT_EQ(HistoryFiles::decodeEvents(bytes), QList<WatchEvent>{e});
    EXPECT_EQ(HistoryFiles::encodeState({{"a/b"}, {"a/b|mic"}}), R"({"trusted":["a\/b"],"seen":["a\/b|mic"]})");
    // Any JSON of the right shape reads; wrong shapes do not.
    EXPECT_EQ(HistoryFiles::decodeState(R"( {"seen":["x"],"trusted":[],"other":3} )"),
              (HistoryFiles::State{{}, {"x"}}));
    // One number among the strings, null in place of a list, and an array as the root: each
    // refuses the whole state.
    for (const char* bad : {R"({"trusted":[1],"seen":[]})", R"({"trusted":[],"seen":null})", "[]"})
        EXPECT_EQ(HistoryFiles::decodeState(bad), std::nullopt) << bad;
}

} // namespace
