// Batches: folders, root changes, rescans, discovery and the worker's limits.
#include "CaptureWorkerFixture.h"

#include <sys/time.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;
namespace F = kv::FileEventFlag;
using Change = CaptureFile::Change;
using Access = CaptureFileMonitor::Access;
using Problem = CaptureFileMonitor::Problem;
using namespace std::chrono_literals;

namespace {
// Sets the access and modification times to a fixed moment in 2020, so that a file the test has
// just written counts as old.
void makeOld(const std::string& path) {
    const timeval old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ::utimes(path.c_str(), old);
}
} // namespace

TEST_F(CaptureWorkerTest, ARootChangeEndsTheBatchAtOnce) {
    writeFile(at("a.png"));
    setTag(at("a.png"), true);
    // What was gathered before the root change goes out in the same delivery as rootMoved, instead
    // of being lost with the rest of the batch.
    worker->process({{at("a.png"), kCreated}, {root, F::rootChanged}, {at("b.png"), kCreated}});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].problem, Problem::rootMoved);
    EXPECT_EQ(deliveries[0].files.size(), 1);
}

TEST_F(CaptureWorkerTest, PathsOutsideTheRootAreIgnored) {
    // The path starts with the root's text but is not below it: for a root /r it is /r2/x.png. A
    // prefix test without the separator would let it through.
    const std::string sibling = root + "2/x.png";
    writeFile(sibling);
    setTag(sibling, true);
    run({{sibling, kCreated}});
    EXPECT_TRUE(deliveries.empty());
    std::filesystem::remove_all(root + "2");
}

TEST_F(CaptureWorkerTest, NewVisibleFoldersDirectlyBelowTheRootAreUnchecked) {
    // Of these just Shots qualifies: .cache is hidden, and Shots/deeper lies two levels down.
    for (const char* d : {"Shots", ".cache", "Shots/deeper"}) std::filesystem::create_directories(at(d));
    run({{at("Shots"), F::itemCreated | F::itemIsDir},
         {at(".cache"), F::itemCreated | F::itemIsDir},
         {at("Shots/deeper"), F::itemCreated | F::itemIsDir}});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].access, (CaptureFileMonitor::AccessMap{{q("Shots"), Access::unchecked}}));
}

TEST_F(CaptureWorkerTest, AFolderMovedInIsEnumeratedAndADeletedFolderTakesItsCapturesAlong) {
    writeFile(at("src/a.png"));
    setTag(at("src/a.png"), true);
    writeFile(at("src/sub/b.mov"));
    setTag(at("src/sub/b.mov"), true);
    writeFile(at("src/other.txt"));
    // Makes src/a.png known. The batch does not name src/sub/b.mov, so the worker has to learn of
    // that one by walking dst after the move.
    run({{at("src/a.png"), kCreated}});

    std::filesystem::rename(at("src"), at("dst"));
    // Both ends of the move arrive as folder events, with none for the files, so the worker has to
    // match the captures it knew below src with those it finds below dst.
    auto files = run({{at("src"), F::itemRenamed | F::itemIsDir}, {at("dst"), F::itemRenamed | F::itemIsDir}});
    ASSERT_EQ(files.size(), 2);
    for (const auto& f : files) EXPECT_EQ(f.change, Change::renamed);
    const auto paired = std::find_if(files.begin(), files.end(), [&](auto& f) { return f.path == q("dst/a.png"); });
    ASSERT_NE(paired, files.end());
    EXPECT_EQ(paired->previousPath, q("src/a.png"));

    std::filesystem::remove_all(at("dst"));
    // The event names the folder alone. Two deletions show that b.mov, met in the walk, had become
    // known as well.
    files = run({{at("dst"), F::itemRemoved | F::itemIsDir}});
    ASSERT_EQ(files.size(), 2);
    for (const auto& f : files) EXPECT_EQ(f.change, Change::deleted);
    EXPECT_TRUE(worker->known().empty());
}

TEST_F(CaptureWorkerTest, AGapRescanLooksAtRecentEntriesAndStopsAtItsLimit) {
    writeFile(at("gap/old.png"));
    setTag(at("gap/old.png"), true);
    makeOld(at("gap/old.png"));
    writeFile(at("gap/new.png"));
    setTag(at("gap/new.png"), true);
    // The files carry real file system times, so the worker's clock is set to real time too;
    // against another time, new.png might not count as recent.
    clock.setNow(Clock::system().now());
    run({{at("gap"), F::mustScanSubDirs}});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].problem, Problem::dropped);
    ASSERT_EQ(deliveries[0].files.size(), 1);
    EXPECT_EQ(deliveries[0].files[0].path, q("gap/new.png"));

    // 4200 entries are more than one rescan looks at, and the problem delivered is then scanLimit
    // instead of dropped.
    for (int i = 0; i < 4200; ++i) writeFile(at("big/f" + std::to_string(i)));
    run({{at("big"), F::mustScanSubDirs}, {at("unrelated.txt"), kCreated}});
    EXPECT_EQ(deliveries.back().problem, Problem::scanLimit);
}

TEST_F(CaptureWorkerTest, FoldersLeftUnwatchedByTheWatchLimitAreReportedAsSuchWithTheirCount) {
    writeFile(at("deep/Screenshot from 2026-12-17 06-07-12.png"), "pixels");
    worker->setUnwatchedFolders(37);
    run({{at("deep"), F::mustScanSubDirs}});
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_TRUE(deliveries[0].problem);
    // The watch limit takes the place of dropped, which the same kind of event gives in the test
    // above, where no folder was set as unwatched.
    EXPECT_EQ(*deliveries[0].problem, Problem(Problem::watchLimit, 37));
    EXPECT_EQ(deliveries[0].files.size(), 1) << "what is there now is still found by the rescan";
    const QString text = toString(*deliveries[0].problem);
    EXPECT_TRUE(text.contains(QStringLiteral("37 folders are not watched"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("fs.inotify.max_user_watches"))) << text.toStdString();
    EXPECT_TRUE(toString(Problem(Problem::watchLimit, 1)).contains(QStringLiteral("1 folder is not watched")));

    // A later count (new folders met past the limit) is reported with the next batch; the same count is not.
    worker->setUnwatchedFolders(40);
    // No such file was written; the batch is there to carry the new count, and it is delivered
    // although it holds no capture.
    run({{at("unrelated.txt"), kCreated}});
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].problem, Problem(Problem::watchLimit, 40));
    writeFile(at("Screenshot from 2026-12-17 06-07-13.png"), "pixels");
    run({{at("Screenshot from 2026-12-17 06-07-13.png"), kCreated}});
    ASSERT_EQ(deliveries.size(), 3u);
    // The count of 40 went out with the batch before, so this delivery has the file and no
    // problem.
    EXPECT_FALSE(deliveries[2].problem);
}

TEST_F(CaptureWorkerTest, KnownFilesAndFolderStatesStayWithinTheirLimits) {
    QList<WatchEvent> history;
    for (int i = 0; i < 4097; ++i) // newest first: entry 4096 is the oldest
        history.push_back(seeded("seed/" + std::to_string(i) + ".png", clock.now() - std::chrono::seconds(i)));
    make(history);
    run({});
    // One seed more than the 4096 that are kept, and the one that has to go is the oldest.
    EXPECT_EQ(worker->known().size(), 4096u);
    EXPECT_EQ(worker->known().count(at("seed/4096.png")), 0u);

    // 257 folders with one capture each: every file is reported, while the map of folder states
    // stops at 256, so reaching that limit costs no capture.
    FileEventBatch batch;
    for (int i = 0; i < 257; ++i) {
        const std::string p = at("d" + std::to_string(i) + "/s.png");
        writeFile(p);
        setTag(p, true);
        batch.push_back({p, kCreated});
    }
    const auto files = run(batch);
    EXPECT_EQ(files.size(), 257);
    EXPECT_EQ(deliveries.back().access.size(), 256);
}

TEST_F(CaptureWorkerTest, DiscoveryReportsVisibleRealFoldersUpTo128) {
    // More folders than the map may hold, so that it is cut at 128.
    for (int i = 0; i < 200; ++i) std::filesystem::create_directories(at("f" + std::to_string(i)));
    std::filesystem::create_directories(at(".hidden"));
    ::symlink(root.c_str(), at("link").c_str());
    writeFile(at("file.png"));
    worker->discoverTopLevelFolders();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].access.size(), 128);
    EXPECT_FALSE(deliveries[0].access.contains(q(".hidden")));
    EXPECT_FALSE(deliveries[0].access.contains(q("link")));

    TempDir empty;
    // A second worker on an empty folder appends to the same deliveries, so the count below goes
    // from one to two.
    CaptureBatchWorker bare(std::filesystem::canonical(empty.path().toStdString()).string(), {},
                            [&](auto f, auto a, auto p) { deliveries.push_back({f, a, p}); }, clock);
    bare.discoverTopLevelFolders();
    EXPECT_EQ(deliveries.size(), 2u) << "delivered also when no folder qualifies";
}
