// The monitor end to end: real inotify on a real folder, the monitor thread, generations.
#include "CaptureWorkerFixture.h"
#include "sources/CaptureFileMonitor.h"
#include "sources/CaptureMonitorQueue.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace kv;
using namespace kv::test;
using Access = CaptureFileMonitor::Access;
using Problem = CaptureFileMonitor::Problem;
namespace fs = std::filesystem;

namespace {

// Lets queued work settle: a probe round trip through the monitor thread and back.
void settle(CaptureFileMonitor& m, const QString& anyPath) {
    bool back = false;
    // Kept so that answers to other probes still reach the test's own handler while this one is
    // waited for.
    auto old = m.onAccess;
    m.onAccess = [&](const QString& p, Access a) {
        // The path need not exist, as a missing one is answered too. This answer is held back from
        // the test's handler, so the recorded access list is not disturbed.
        if (p == anyPath + "/.settle") back = true;
        else if (old) old(p, a);
    };
    m.checkAccess(anyPath + "/.settle");
    EXPECT_TRUE(QTest::qWaitFor([&] { return back; }, 10'000)) << "the probe came back";
    // Put back after a timeout too: the temporary handler refers to locals of this function and
    // must not outlive it.
    m.onAccess = old;
}

// Members are built in order: the monitor takes the clock, and root is worked out from tmp, so
// those two have to come first. The recorded lists have no lock and rely on the callbacks reaching
// the thread that runs the test.
struct MonitorTest : ::testing::Test {
    LaggingClock clock;
    TempDir tmp;
    // The temporary folder is resolved first, because the tests compare reported paths as text and
    // the monitor reports resolved ones.
    std::string root = fs::canonical(tmp.path().toStdString()).string() + "/watched";
    // A short gathering time keeps each save (write, tag, rename into place) in one batch.
    CaptureFileMonitor monitor{clock, Micros(100'000)};
    QList<CaptureFile> files;
    std::vector<std::pair<QString, Access>> access;
    std::vector<Problem> problems;
    std::vector<char> order; // 'a'ccess, 'e'vents, 'p'roblem

    void SetUp() override {
        fs::create_directories(root + "/Shots");
        monitor.onEvents = [this](const QList<CaptureFile>& f) { files += f; order.push_back('e'); };
        monitor.onAccess = [this](const QString& p, Access a) { access.emplace_back(p, a); order.push_back('a'); };
        monitor.onProblem = [this](Problem p) { problems.push_back(p); order.push_back('p'); };
    }
    QUrl url(const std::string& p) const { return QUrl::fromLocalFile(QString::fromStdString(p)); }
    void saveShot(const std::string& path) {
        // For Shots/shot.png the hidden name is Shots/.shot.png. The tag is set before the rename,
        // so the visible name appears with its tag already in place.
        const std::string hidden = fs::path(path).parent_path().string() + "/." + fs::path(path).filename().string();
        writeFile(hidden);
        setTag(hidden, true);
        fs::rename(hidden, path);
    }
    bool hasFile(const std::string& path) const {
        return std::any_of(files.begin(), files.end(), [&](auto& f) { return f.path == QString::fromStdString(path); });
    }
};

} // namespace

TEST_F(MonitorTest, WatchesTheResolvedFolderAndReportsSavedScreenshots) {
    const std::string link = fs::path(root).parent_path().string() + "/link";
    fs::create_directory_symlink(root, link);
    // Started through a link, the monitor has to report paths below the real folder, as the
    // comparisons with root show.
    ASSERT_TRUE(monitor.start(url(link), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000)) << "top-level discovery";
    EXPECT_EQ(access[0], std::make_pair(QString::fromStdString(root + "/Shots"), Access::unchecked));

    saveShot(root + "/Shots/shot.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(root + "/Shots/shot.png"); }, 10'000));
    EXPECT_EQ(files.back().change, CaptureFile::Change::created);

    fs::create_directories(root + "/New/deeper");
    // The file is saved right after its folders are made, perhaps before a watch on them exists,
    // and must be reported all the same.
    saveShot(root + "/New/deeper/later.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasFile(root + "/New/deeper/later.png"); }, 10'000)) << "new folders are watched";
}

TEST_F(MonitorTest, StartRefusesAFileOrAMissingPath) {
    writeFile(root + "/file.png");
    EXPECT_FALSE(monitor.start(url(root + "/file.png"), {}));
    EXPECT_FALSE(monitor.start(url(root + "/none"), {}));
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(MonitorTest, OnlyTheCurrentStartDelivers) {
    const std::string other = fs::path(root).parent_path().string() + "/other";
    fs::create_directories(other);
    ASSERT_TRUE(monitor.start(url(root), {}));
    // A second start without a stop in between replaces the first, and saves in the old folder may
    // no longer be delivered.
    ASSERT_TRUE(monitor.start(url(other), {}));
    // Saved ahead of second.png, so that its absence once that file has come and settle() has
    // returned means it was dropped, not merely late.
    saveShot(root + "/first.png");
    saveShot(other + "/second.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(other + "/second.png"); }, 10'000));
    settle(monitor, QString::fromStdString(other));
    EXPECT_FALSE(hasFile(root + "/first.png"));

    monitor.stop();
    saveShot(other + "/third.png");
    // A stopped monitor still answers probes, so settle() works here as well.
    settle(monitor, QString::fromStdString(other));
    EXPECT_FALSE(hasFile(other + "/third.png"));
}

TEST_F(MonitorTest, TheRootRenamedAwayStopsTheMonitorAfterItsRecords) {
    ASSERT_TRUE(monitor.start(url(root), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000));
    // Takes discovery out of the record, so that it holds what the save and the rename bring.
    order.clear();
    saveShot(root + "/last.png");
    // Waits for the save before the folder goes, since the file could then no longer be examined
    // under its old path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(root + "/last.png"); }, 10'000));
    fs::rename(root, root + "-moved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.empty(); }, 10'000));
    EXPECT_EQ(problems, std::vector<Problem>{Problem::rootMoved});
    EXPECT_EQ(order.back(), 'p');
    // The monitor has stopped by itself on rootMoved; the test made no call to stop().
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(toString(Problem::rootMoved), "The watched folder moved or disappeared. Restart coverage.");
}

TEST_F(MonitorTest, AccessProbes) {
    fs::create_directories(root + "/empty");
    // Probes need no start, and the answers come in the order asked, which the index checks below
    // rely on.
    monitor.checkAccess(QString::fromStdString(root + "/none"));
    monitor.checkAccess(QString::fromStdString(root + "/empty"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.size() == 2; }, 10'000));
    EXPECT_EQ(access[0].second, Access::missing);
    EXPECT_EQ(access[1].second, Access::readable);
    EXPECT_EQ(toString(Access::readable), "Metadata accessible");

    // A probe asked before a start belongs to the earlier generation.
    access.clear();
    // Two levels below the root, where top-level discovery does not report it, so if this path
    // shows up it comes from the stale probe.
    fs::create_directories(root + "/Shots/inner");
    monitor.checkAccess(QString::fromStdString(root + "/Shots/inner"));
    ASSERT_TRUE(monitor.start(url(root), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000)); // discovery
    settle(monitor, QString::fromStdString(root));
    for (const auto& [path, a] : access) EXPECT_NE(path, QString::fromStdString(root + "/Shots/inner"));
}

TEST_F(MonitorTest, FoldersThatCannotBeReadOrEnteredAreInaccessible) {
    // The superuser passes permission checks, so the modes set below would have no effect.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    fs::create_directories(root + "/noread");
    fs::create_directories(root + "/noenter");
    // This folder can be entered but not listed, the next one listed but not entered; either lack
    // has to give inaccessible.
    fs::permissions(root + "/noread", fs::perms::owner_exec);
    fs::permissions(root + "/noenter", fs::perms::owner_read);
    monitor.checkAccess(QString::fromStdString(root + "/noread"));
    monitor.checkAccess(QString::fromStdString(root + "/noenter"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.size() == 2; }, 10'000));
    EXPECT_EQ(access[0].second, Access::inaccessible);
    EXPECT_EQ(access[1].second, Access::inaccessible);
    // Full rights again, so that the temporary folder can be removed afterwards.
    fs::permissions(root + "/noread", fs::perms::owner_all);
    fs::permissions(root + "/noenter", fs::perms::owner_all);
}

TEST_F(MonitorTest, WithoutCallbacksDeliveriesAreDiscarded) {
    monitor.onEvents = nullptr;
    monitor.onAccess = nullptr;
    monitor.onProblem = nullptr;
    ASSERT_TRUE(monitor.start(url(root), {}));
    saveShot(root + "/x.png");
    bool back = false;
    // Whichever access delivery comes first ends the wait; the point is that the monitor still
    // works after running without handlers.
    monitor.onAccess = [&](const QString&, Access) { back = true; };
    monitor.checkAccess(QString::fromStdString(root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return back; }, 10'000));
}

// Writers keep the event queue overflowing while a screenshot is saved: the tree is walked again
// between batches, and the save is reported, once.
TEST_F(MonitorTest, ASaveDuringAStormOfChangesIsReportedOnce) {
    // Makes 30 folders with ten subfolders each, so that walking the tree again after an overflow
    // is real work.
    for (int i = 0; i < 300; ++i) fs::create_directories(root + "/tree/" + std::to_string(i % 30) + "/" + std::to_string(i));
    for (int w = 0; w < 3; ++w)
        for (const char* f : {"/one", "/two"}) writeFile(root + "/tree/" + std::to_string(w) + f);
    ASSERT_TRUE(monitor.start(url(root), {}));
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    // The mode changes every second step, so that each file gets the other mode in turn: "/two"
    // gets 0600 at i = 0 and 0644 at i = 2, "/one" the same at 1 and 3.
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&stop, dir = root + "/tree/" + std::to_string(w)] {
            // Alternating files and modes: the kernel merges no two events in a row.
            for (long i = 0; !stop.load(std::memory_order_relaxed); ++i)
                ::chmod((dir + (i % 2 ? "/one" : "/two")).c_str(), i % 4 < 2 ? 0600 : 0644);
        });
    // An overflow within a few seconds is likely, not certain: the save is made either way.
    (void)QTest::qWaitFor([&] { return !problems.empty(); }, 3'000);
    saveShot(root + "/Shots/storm.png");
    // Kept in a variable and asserted after the join: leaving the test earlier would destroy
    // joinable threads, which makes std::thread call std::terminate.
    const bool reported = QTest::qWaitFor([&] { return hasFile(root + "/Shots/storm.png"); }, 20'000);
    stop = true;
    for (auto& t : writers) t.join();
    ASSERT_TRUE(reported);
    // Gives a second report of the same save the time to arrive, so that the count of one below
    // means something.
    settle(monitor, QString::fromStdString(root));
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [&](const CaptureFile& f) { return f.path == QString::fromStdString(root + "/Shots/storm.png"); }),
              1);
    for (Problem p : problems) EXPECT_NE(p, Problem::rootMoved);
}

namespace {

// A source that starts without watching anything and notes in the caller's flag whether run() was
// reached.
struct RecordingSource final : FileEventSource {
    explicit RecordingSource(bool* ran) : ran(ran) {}
    bool start(const std::string&) override { return true; }
    void run(Micros, BatchHandler) override { *ran = true; }
    bool* ran;
};

} // namespace

// Restarted or stopped before the monitor thread came to it: the watch is closed, never walked.
TEST(CaptureMonitorQueue, AWatchAlreadyStaleIsClosedWithoutRunning) {
    LaggingClock clock;
    TempDir tmp;
    CaptureMonitorQueue queue(clock);
    bool ran = false;
    auto source = std::make_shared<RecordingSource>(&ran);
    // The flag is raised before the queue gets the source, which makes the watch stale from the
    // outset.
    source->setInterruptFlag(std::make_shared<std::atomic<bool>>(true));
    // Observes the source without owning it. The test's strong pointer is moved into begin(), so
    // expired() shows that the queue has let go of the source by the time begin() returns.
    const std::weak_ptr<FileEventSource> alive = source;
    auto worker = std::make_shared<CaptureBatchWorker>(tmp.path().toStdString(), QList<WatchEvent>{},
                                                       [](auto&&...) {}, clock);
    queue.begin(std::move(source), worker, Micros(1000));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(alive.expired());
}
