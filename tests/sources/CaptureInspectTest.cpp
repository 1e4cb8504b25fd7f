// What one file event makes of a file: kind, evidence, change, pairing and suppression.
#include "CaptureWorkerFixture.h"

#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
namespace F = kv::FileEventFlag;
using Kind = CaptureFile::Kind;
using Change = CaptureFile::Change;
using Access = CaptureFileMonitor::Access;
using namespace std::chrono_literals;

// Puts real files under a temporary root, tags some of them through an extended attribute, and
// hands the capture worker hand-built event batches to see which records come out. run() returns
// the records of the delivery a batch caused, or an empty list if it caused none. The worker
// remembers known files, pending creations and its throttle window between batches, so the order
// of writes, clock steps and run() calls is part of what is checked. make() replaces the worker
// and with it that memory, but leaves the recorded deliveries in place.
TEST_F(CaptureWorkerTest, ClassifiesByTagOrRecordingName) {
    struct Case {
        const char* name;
        std::optional<bool> tag;
        bool xml;
        std::string bytes;
        std::optional<Kind> kind;
        QString evidence;
    };
    // The extension alone decides nothing: holiday.mov has neither tag nor recording name, and a
    // true tag does not make notes.txt a capture. The empty tagged screenshot is recorded at once
    // with 0 bytes, unlike an empty recording, which has to wait for content.
    const Case cases[] = {
        {"IMG.JPG", true, false, "x", Kind::screenshot, CaptureFile::kTagEvidence},
        {"clip.mov", true, true, "x", Kind::recording, CaptureFile::kTagEvidence},
        {"empty.png", true, false, "", Kind::screenshot, CaptureFile::kTagEvidence},
        {"Screen Recording 2025-03-14 at 09.26.53.mov", std::nullopt, false, "x", Kind::recording,
         CaptureFile::kNameEvidence},
        {"notes.txt", true, false, "x", std::nullopt, {}},
        {"holiday.mov", std::nullopt, false, "x", std::nullopt, {}},
        {"plain.png", false, true, "x", std::nullopt, {}},
        {"tagged-false.mov", false, false, "x", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        writeFile(at(c.name), c.bytes);
        // A tag of nullopt leaves the attribute off the file, which is a different case from
        // false, where the attribute exists and holds a false value.
        if (c.tag) setTag(at(c.name), *c.tag, c.xml);
        const auto files = run({{at(c.name), kCreated}});
        if (!c.kind) {
            EXPECT_TRUE(files.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(files.size(), 1) << c.name;
        EXPECT_EQ(files[0].kind, *c.kind) << c.name;
        EXPECT_EQ(files[0].evidence, c.evidence) << c.name;
        EXPECT_EQ(files[0].change, Change::created);
        EXPECT_EQ(files[0].path, q(c.name));
        EXPECT_EQ(files[0].byteCount, qint64(c.bytes.size()));
        EXPECT_TRUE(files[0].createdAt && files[0].modifiedAt);
    }
    // The first batch reports the root as readable; later batches find the same state and leave
    // the access map empty.
    EXPECT_EQ(deliveries.front().access.value(QString::fromStdString(root)), Access::readable);
    EXPECT_TRUE(deliveries.back().access.isEmpty()) << "a folder state is delivered when it changes";
    // The first case made IMG.JPG a known file, so a modified event for the same unchanged content
    // is dropped.
    EXPECT_EQ(run({{at("IMG.JPG"), kModified}}), QList<CaptureFile>{}) << "nothing changed";
}

TEST_F(CaptureWorkerTest, AnEmptyRecordingBecomesAPendingCreationReportedOnceItHasContent) {
    const std::string rec = at("Screen Recording 2025-03-14 at 09.26.53.mov");
    writeFile(rec, "");
    EXPECT_TRUE(run({{rec, kCreated}}).isEmpty());
    EXPECT_EQ(worker->pendingCreates().count(rec), 1u);

    // Ten seconds stay within the 15 s life of a pending creation, so this modified event still
    // completes it and is reported as created. That uses up the pending entry, which is why the
    // next write counts as a plain modification.
    clock.advance(10s);
    writeFile(rec, "frames");
    auto files = run({{rec, kModified}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::created);
    EXPECT_TRUE(worker->pendingCreates().empty());

    clock.advance(10s);
    writeFile(rec, "more frames");
    files = run({{rec, kModified}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::modified);
}

TEST_F(CaptureWorkerTest, AScreenshotTaggedAMomentLaterIsReportedAsCreated) {
    writeFile(at("shot.png"));
    EXPECT_TRUE(run({{at("shot.png"), kCreated}}).isEmpty());
    // Tagging changes only metadata, so the second event carries no created flag; the pending
    // entry left by the first event is what turns it into a creation.
    setTag(at("shot.png"), true);
    const auto files = run({{at("shot.png"), F::itemInodeMetaMod | F::itemIsFile}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::created);
}

TEST_F(CaptureWorkerTest, PendingCreationsLiveExactlyFifteenSeconds) {
    writeFile(at("a.png"));
    run({{at("a.png"), kCreated}});
    clock.advance(15s);
    // The empty batch makes the worker look at the clock again without a new event. The limit is
    // inclusive: at exactly 15 s the entry is kept, one microsecond later it is gone.
    run({});
    EXPECT_EQ(worker->pendingCreates().size(), 1u);
    clock.advance(1us);
    run({});
    EXPECT_TRUE(worker->pendingCreates().empty());
}

TEST_F(CaptureWorkerTest, AGrowingRecordingIsThrottledAndItsFinalSizeRecordedWhenTheWindowEnds) {
    const std::string rec = at("clip.mov");
    writeFile(rec, "1");
    setTag(rec, true);
    ASSERT_EQ(run({{rec, kCreated}}).size(), 1);
    writeFile(rec, "12");
    ASSERT_EQ(run({{rec, kModified}}).size(), 1) << "the first growth is recorded at once";
    // Virtual time stands still between advances, so this is the instant of the last modified
    // record, from which the 4 s window runs. The creation before it did not open a window, or the
    // first growth would have been held back.
    const Date t = clock.now();

    clock.advance(2s);
    writeFile(rec, "123");
    EXPECT_TRUE(run({{rec, kModified}}).isEmpty()) << "within 4 s of the last modified record";
    // The growth at t + 2 s is put off rather than lost: the worker asks to be woken when the
    // window ends.
    ASSERT_EQ(worker->nextWake(), t + 4s);

    clock.advance(2s);
    const std::size_t before = deliveries.size();
    // No event arrives at t + 4 s, so wake() alone has to deliver the held-back growth, with the 3
    // bytes the file has by then.
    worker->wake();
    ASSERT_EQ(deliveries.size(), before + 1);
    ASSERT_EQ(deliveries.back().files.size(), 1);
    EXPECT_EQ(deliveries.back().files[0].change, Change::modified);
    EXPECT_EQ(deliveries.back().files[0].byteCount, 3);
    EXPECT_FALSE(worker->nextWake());

    // A growth event exactly 4 s after the last record is recorded by itself.
    clock.advance(4s);
    writeFile(rec, "1234");
    EXPECT_EQ(run({{rec, kModified}}).size(), 1);
}

TEST_F(CaptureWorkerTest, RenamesArePairedWithinABatchAndReportedSeparatelyAcrossBatches) {
    writeFile(at("a.png"));
    setTag(at("a.png"), true);
    run({{at("a.png"), kCreated}});
    std::filesystem::rename(at("a.png"), at("b.jpeg"));
    // Both ends of the rename are in one batch, so they merge into a single record under the new
    // path, with the file type taken from the new extension.
    auto files = run({{at("a.png"), kRenamed}, {at("b.jpeg"), kRenamed}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::renamed);
    EXPECT_EQ(files[0].path, q("b.jpeg"));
    EXPECT_EQ(files[0].previousPath, q("a.png"));
    EXPECT_EQ(files[0].fileType, CaptureFile::fileTypeFor(u"jpeg"));

    std::filesystem::rename(at("b.jpeg"), at("c.txt")); // the earlier kind holds under any extension
    // With only the old end in the batch there is nothing to pair: the record keeps the old path
    // and has no previous one.
    files = run({{at("b.jpeg"), kRenamed}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, q("b.jpeg"));
    EXPECT_EQ(files[0].change, Change::renamed);
    EXPECT_FALSE(files[0].previousPath);
    EXPECT_TRUE(run({{at("c.txt"), kRenamed}}).isEmpty()) << "a .txt with no known files and no tag";
}

TEST_F(CaptureWorkerTest, AnAtomicSaveIsCreatedWhenFreshAndRenamedOtherwise) {
    for (const bool fresh : {true, false}) {
        const std::string name = fresh ? "fresh.png" : "stale.png";
        const std::string hidden = at("." + name);
        writeFile(hidden);
        // The attribute belongs to the file, not to its name, so it is still there after the
        // rename to the visible name.
        setTag(hidden, true);
        std::filesystem::rename(hidden, at(name));
        if (!fresh) clock.advance(32s); // the clock starts 1 s early, see the fixture
        // The hidden temporary name gets no record of its own. What differs between the two rounds
        // is the file's age on the worker's clock: about 31 s in the stale round, which makes it a
        // rename.
        const auto files = run({{hidden, F::itemCreated | F::itemRenamed | F::itemIsFile}, {at(name), kRenamed}});
        ASSERT_EQ(files.size(), 1) << name;
        EXPECT_EQ(files[0].change, fresh ? Change::created : Change::renamed) << name;
    }
}

TEST_F(CaptureWorkerTest, AFileReplacedUnderAKnownPathIsJudgedAfresh) {
    writeFile(at("x.png"));
    setTag(at("x.png"), true);
    run({{at("x.png"), kCreated}});
    // Removing the file first matters: opening the old one for writing would only truncate it and
    // keep its tag, while the new file has none.
    std::filesystem::remove(at("x.png"));
    writeFile(at("x.png"), "other");
    EXPECT_TRUE(run({{at("x.png"), kCreated}}).isEmpty());
    EXPECT_EQ(worker->known().count(at("x.png")), 0u) << "no capture any more: forgotten";
}

TEST_F(CaptureWorkerTest, PermissionFailuresMarkTheFolderAndMakeNoRecord) {
    // The stub makes reading the tag fail as if permission were denied. make() has to follow,
    // because SetUp already built a worker with the unstubbed reads.
    reads.tag = [](int, const std::string&) { return ScreenCaptureTagRead{EACCES, {}}; };
    make();
    writeFile(at("locked/shot.png"));
    EXPECT_TRUE(run({{at("locked/shot.png"), kCreated}}).isEmpty());
    ASSERT_EQ(deliveries.size(), 1u);
    // The state is filed under the folder that holds the file, not under the root.
    EXPECT_EQ(deliveries.back().access, (CaptureFileMonitor::AccessMap{{q("locked"), Access::inaccessible}}));
    EXPECT_TRUE(worker->inspect(at("locked/shot.png"), Change::created, "png", false)) << "not taken for vanished";

    // Now the status read fails instead of the tag read, and inspect() gives back nothing, where a
    // failed tag read still gave a result.
    reads.status = [](int, const std::string&, int* e) { *e = EACCES; return std::optional<FileStatus>(); };
    make();
    EXPECT_FALSE(worker->inspect(at("locked/shot.png"), Change::created, "png", false));
    EXPECT_FALSE(worker->inspect(at("gone.png"), Change::created, "png", false)) << "vanished";
}

TEST_F(CaptureWorkerTest, SeededEntriesAreNeverRenameSourcesNorTheSameFile) {
    // The entry comes from history alone; no old.png exists on disk yet. A known path that is
    // missing could look like the source of the rename below, which must not happen.
    make({seeded("old.png", clock.now() - 1h)});
    ASSERT_EQ(worker->known().count(at("old.png")), 1u);

    writeFile(at("new.png"));
    setTag(at("new.png"), true);
    auto files = run({{at("new.png"), kRenamed}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files[0].previousPath);

    writeFile(at("old.png"));
    setTag(at("old.png"), true);
    // The path is known, but the seeded entry is not taken as proof that this file was already
    // recorded, so its first real event gets through.
    files = run({{at("old.png"), kModified}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::modified) << "the event's own change, not a suppressed repeat";
}
