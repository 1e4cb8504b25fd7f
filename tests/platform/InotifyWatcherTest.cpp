#include "platform/linux/InotifyWatcher.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/inotify.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace kv;
using namespace kv::test;
namespace F = kv::FileEventFlag;
namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& text = "x") {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::map<std::string, std::uint32_t> byPath(const FileEventBatch& batch) {
    std::map<std::string, std::uint32_t> m;
    for (const auto& e : batch) m[e.path] |= e.flags;
    return m;
}

std::vector<std::string> mustScans(const FileEventBatch& batch) {
    std::vector<std::string> paths;
    for (const auto& e : batch)
        if (e.flags & F::mustScanSubDirs) paths.push_back(e.path);
    return paths;
}

// Fills the kernel's event queue past its length: it overflows and drops every event after that
// until it is read. Alternating targets keep the kernel from merging the events.
void overflow(const std::string& dir) {
    writeFile(dir + "/one");
    writeFile(dir + "/two");
    long length = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> length;
    for (long i = 0; i < length + 1000; ++i) ::chmod((dir + (i % 2 ? "/one" : "/two")).c_str(), i % 4 < 2 ? 0600 : 0644);
}

struct WatchedTree : ::testing::Test {
    TempDir tmp;
    std::string root;
    InotifyWatcher w;
    void SetUp() override {
        root = fs::canonical(tmp.path().toStdString()).string() + "/root";
        fs::create_directories(root + "/a/b");
        ASSERT_TRUE(w.start(root));
        w.watchTree();
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    std::string beside(const std::string& name) const { return fs::path(root).parent_path().string() + "/" + name; }
};

} // namespace

// inotify queues events while the system call runs, so after the calls below one read sees them all.
TEST_F(WatchedTree, OnePairPerPathWithCombinedFlagsInFirstSeenOrder) {
    writeFile(at("shot.png"));
    ::chmod(at("shot.png").c_str(), 0644);
    writeFile(at("a/tmp.txt"));
    fs::rename(at("a/tmp.txt"), at("a/final.txt"));
    fs::remove(at("shot.png"));
    ::symlink("/etc", at("link").c_str());

    const FileEventBatch batch = w.takeBatch();
    ASSERT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch[0], (FileEvent{at("shot.png"), F::itemCreated | F::itemModified | F::itemInodeMetaMod |
                                                      F::itemRemoved | F::itemIsFile}));
    EXPECT_EQ(batch[1], (FileEvent{at("a/tmp.txt"), F::itemCreated | F::itemModified | F::itemRenamed | F::itemIsFile}));
    EXPECT_EQ(batch[2], (FileEvent{at("a/final.txt"), F::itemRenamed | F::itemIsFile}));
    EXPECT_EQ(batch[3], (FileEvent{at("link"), F::itemCreated | F::itemIsSymlink}));
    EXPECT_TRUE(w.takeBatch().empty());
}

TEST_F(WatchedTree, NewFoldersAreWatchedAndTheirExistingFilesReportedAsCreated) {
    fs::create_directories(at("new/deep"));
    writeFile(at("new/deep/early.png")); // written before the watcher read the folder's creation
    auto first = byPath(w.takeBatch());
    EXPECT_EQ(first[at("new")], F::itemCreated | F::itemIsDir);
    EXPECT_EQ(first[at("new/deep")] & (F::itemCreated | F::itemIsDir), F::itemCreated | F::itemIsDir);
    EXPECT_EQ(first[at("new/deep/early.png")] & (F::itemCreated | F::itemIsFile), F::itemCreated | F::itemIsFile);

    writeFile(at("new/deep/late.png"));
    auto second = byPath(w.takeBatch());
    EXPECT_EQ(second[at("new/deep/late.png")], F::itemCreated | F::itemModified | F::itemIsFile);
}

TEST_F(WatchedTree, FoldersMovedWithinTheTreeKeepTheirWatchesUnderTheNewPath) {
    const std::size_t watches = w.watchCount();
    fs::rename(at("a"), at("moved"));
    auto moved = byPath(w.takeBatch());
    EXPECT_EQ(moved[at("a")], F::itemRenamed | F::itemIsDir);
    EXPECT_EQ(moved[at("moved")], F::itemRenamed | F::itemIsDir);

    writeFile(at("moved/b/x.png"));
    auto after = byPath(w.takeBatch());
    EXPECT_TRUE(after.count(at("moved/b/x.png")));
    EXPECT_FALSE(after.count(at("a/b/x.png")));
    EXPECT_EQ(w.watchCount(), watches);
}

TEST_F(WatchedTree, FoldersMovedOutAreDroppedAndFoldersMovedInAreWatched) {
    const std::string outside = fs::path(root).parent_path().string() + "/outside";
    fs::create_directories(outside + "/in/sub");
    writeFile(outside + "/in/sub/old.png");
    const std::size_t watches = w.watchCount();

    fs::rename(at("a"), outside + "/a");
    fs::rename(outside + "/in", at("in"));
    auto batch = byPath(w.takeBatch());
    EXPECT_EQ(batch[at("a")], F::itemRenamed | F::itemIsDir);
    EXPECT_EQ(batch[at("in")], F::itemRenamed | F::itemIsDir);
    EXPECT_FALSE(batch.count(at("in/sub/old.png"))) << "a moved-in folder's contents are left to the consumer";
    EXPECT_EQ(w.watchCount(), watches); // a and a/b dropped, in and in/sub added

    writeFile(outside + "/a/b/gone.png");
    writeFile(at("in/sub/new.png"));
    auto later = byPath(w.takeBatch());
    EXPECT_EQ(later.size(), 1u);
    EXPECT_TRUE(later.count(at("in/sub/new.png")));
}

// A folder that leaves and another that takes its name before the batch is made: the newcomer stays
// watched, whether it is made anew, moved in, or is the same folder coming back.
TEST_F(WatchedTree, AFolderTakingTheNameOfOneMovedOutStaysWatched) {
    const std::string outside = fs::path(root).parent_path().string() + "/outside";
    fs::create_directories(outside + "/other/sub");
    const std::size_t watches = w.watchCount();

    fs::rename(at("a"), outside + "/a");
    fs::create_directories(at("a/b"));
    w.takeBatch();
    writeFile(at("a/b/made.png"));
    EXPECT_TRUE(byPath(w.takeBatch()).count(at("a/b/made.png")));

    fs::rename(at("a"), outside + "/a2");
    fs::rename(outside + "/other", at("a"));
    w.takeBatch();
    writeFile(at("a/sub/movedIn.png"));
    EXPECT_TRUE(byPath(w.takeBatch()).count(at("a/sub/movedIn.png")));

    fs::rename(at("a"), outside + "/back");
    fs::rename(outside + "/back", at("a"));
    w.takeBatch();
    writeFile(at("a/sub/back.png"));
    EXPECT_TRUE(byPath(w.takeBatch()).count(at("a/sub/back.png")));
    EXPECT_EQ(w.watchCount(), watches);
}

// The folder is made and renamed before its creation is read: the creation finds nothing to watch,
// so the folder is watched where it arrived.
TEST_F(WatchedTree, AFolderMadeAndRenamedBeforeItsEventsAreReadIsWatched) {
    fs::create_directories(at("tmp/sub"));
    fs::rename(at("tmp"), at("final"));
    auto batch = byPath(w.takeBatch());
    EXPECT_EQ(batch[at("final")], F::itemRenamed | F::itemIsDir);
    writeFile(at("final/shot.png"));
    writeFile(at("final/sub/deep.png"));
    auto later = byPath(w.takeBatch());
    EXPECT_TRUE(later.count(at("final/shot.png")));
    EXPECT_TRUE(later.count(at("final/sub/deep.png")));
}

TEST_F(WatchedTree, LinksAreNeverFollowed) {
    const std::string target = fs::path(root).parent_path().string() + "/target";
    fs::create_directories(target);
    ::symlink(target.c_str(), at("link").c_str());
    w.takeBatch();
    writeFile(target + "/x.png");
    EXPECT_TRUE(w.takeBatch().empty());
}

TEST_F(WatchedTree, TheRootMovingOrItsAncestorMovingIsARootChange) {
    const std::string parent = fs::path(root).parent_path().string();
    fs::rename(root, parent + "/renamed");
    auto batch = w.takeBatch();
    ASSERT_FALSE(batch.empty());
    EXPECT_TRUE(byPath(batch)[root] & F::rootChanged);

    // An ancestor: a second watcher on a folder two levels below a folder that then moves.
    fs::create_directories(parent + "/up/mid/leaf");
    InotifyWatcher deep;
    ASSERT_TRUE(deep.start(parent + "/up/mid/leaf"));
    deep.watchTree();
    fs::rename(parent + "/up", parent + "/up2");
    auto moved = byPath(deep.takeBatch());
    EXPECT_EQ(moved[parent + "/up/mid/leaf"], F::rootChanged);
}

TEST_F(WatchedTree, TheRootDeletedIsARootChange) {
    fs::remove_all(root);
    auto batch = byPath(w.takeBatch());
    EXPECT_TRUE(batch[root] & F::rootChanged);
}

TEST_F(WatchedTree, QueueOverflowAsksForARescanOfTheRoot) {
    overflow(root);
    fs::create_directories(at("a/b/lost")); // may be seen only by the resynchronisation
    auto batch = byPath(w.takeBatch());
    EXPECT_TRUE(batch[root] & F::mustScanSubDirs);
    writeFile(at("a/b/lost/x.png"));
    EXPECT_TRUE(byPath(w.takeBatch()).count(at("a/b/lost/x.png")));
}

TEST(InotifyWatcher, StartFailsForAMissingPathOrAFile) {
    TempDir tmp;
    InotifyWatcher missing;
    EXPECT_FALSE(missing.start(tmp.path().toStdString() + "/none"));
    const std::string file = tmp.path().toStdString() + "/file";
    writeFile(file);
    InotifyWatcher notDir;
    EXPECT_FALSE(notDir.start(file));
}

TEST_F(WatchedTree, RunDeliversCoalescedBatchesAfterTheLatency) {
    std::vector<FileEventBatch> batches;
    w.run(Micros(20'000), [&](FileEventBatch b) { batches.push_back(std::move(b)); });
    writeFile(at("a/b/one.png"));
    writeFile(at("a/b/two.png"));
    QDeadlineTimer deadline(10'000);
    while (batches.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 2u);
    EXPECT_EQ(batches[0][0].path, at("a/b/one.png"));
}

// A folder made inside one that is then swapped for a link, all before the watcher reads the
// creation: the new folder's path leads through the link, out of the tree, and is not followed.
TEST_F(WatchedTree, AFolderSwappedForALinkBeforeItIsWalkedLeadsNowhere) {
    const std::string outside = beside("outside");
    fs::create_directories(outside + "/new/deeper");
    const std::size_t watches = w.watchCount();
    fs::create_directory(at("a/new"));
    fs::rename(at("a"), at("a.old"));
    fs::create_directory_symlink(outside, at("a"));
    const auto batch = byPath(w.takeBatch());
    EXPECT_FALSE(batch.count(at("a/new/deeper"))) << "nothing outside is reported as created";
    EXPECT_EQ(w.watchCount(), watches + 1) << "only the new folder where it really is";

    writeFile(outside + "/new/deeper/x.png");
    writeFile(outside + "/new/y.png");
    EXPECT_TRUE(w.takeBatch().empty());
    writeFile(at("a.old/new/z.png"));
    EXPECT_TRUE(byPath(w.takeBatch()).count(at("a.old/new/z.png")));
}

// Events are lost in an overflow, the root's own move among them: the root is checked again.
TEST_F(WatchedTree, AfterAnOverflowARootMovedAwayOrReplacedIsARootChange) {
    for (const bool replaced : {false, true}) {
        const std::string r = beside(replaced ? "replaced" : "moved");
        fs::create_directories(r + "/a");
        InotifyWatcher watcher;
        ASSERT_TRUE(watcher.start(r));
        watcher.watchTree();
        overflow(r);
        fs::rename(r, r + ".old");
        if (replaced) fs::create_directories(r + "/a");
        auto batch = byPath(watcher.takeBatch());
        EXPECT_TRUE(batch[r] & F::rootChanged) << (replaced ? "replaced by a new folder" : "moved away");
    }
}

TEST_F(WatchedTree, AfterAnOverflowFoldersThatLeftLoseTheirWatchesAndNewOnesAreWatched) {
    const std::string outside = beside("outside");
    fs::create_directories(outside);
    const std::size_t watches = w.watchCount();
    overflow(root);
    fs::rename(at("a"), outside + "/a");
    fs::create_directories(at("c/d"));
    w.takeBatch();
    EXPECT_EQ(w.watchCount(), watches) << "a and a/b dropped, c and c/d added";

    writeFile(outside + "/a/b/gone.png");
    writeFile(at("c/d/x.png"));
    const auto later = byPath(w.takeBatch());
    EXPECT_EQ(later.size(), 1u);
    EXPECT_TRUE(later.count(at("c/d/x.png")));
}

// Walking the tree again takes long in a large tree: it waits for the batch, so reading goes on.
TEST_F(WatchedTree, TheWalkAfterAnOverflowComesWithTheBatchNotWithTheRead) {
    overflow(root);
    fs::create_directories(at("late"));
    const std::size_t watches = w.watchCount();
    w.readEvents();
    EXPECT_EQ(w.watchCount(), watches);
    const FileEventBatch batch = w.takeBatch();
    EXPECT_EQ(mustScans(batch), std::vector<std::string>{root});
    EXPECT_EQ(w.watchCount(), watches + 1);
}

// Writers faster than the reading keep the queue filling: a read takes what was queued when it
// began and returns. Here each folder creation read makes the next folder, as fast as it is read.
TEST_F(WatchedTree, AReadEndsWhileTheQueueKeepsFilling) {
    int made = 0;
    bool endless = true;
    w.setAddWatch([&](int fd, const char* path, std::uint32_t mask) {
        if (endless && made < 1000) fs::create_directory(at("chain" + std::to_string(++made)));
        return ::inotify_add_watch(fd, path, mask);
    });
    const std::size_t watches = w.watchCount();
    fs::create_directory(at("chain0"));
    w.readEvents();
    EXPECT_EQ(made, 1) << "only chain0's creation was queued when the read began";
    endless = false;
    w.readEvents();
    const auto batch = byPath(w.takeBatch());
    EXPECT_TRUE(batch.count(at("chain0")) && batch.count(at("chain1"))) << "the next read takes the rest";
    EXPECT_EQ(w.watchCount(), watches + 2);
}

TEST_F(WatchedTree, AnInterruptedWalkStopsAtOnce) {
    fs::create_directories(at("c/d/e"));
    InotifyWatcher fresh;
    ASSERT_TRUE(fresh.start(root));
    auto stop = std::make_shared<std::atomic<bool>>(true);
    fresh.setInterruptFlag(stop);
    fresh.watchTree();
    EXPECT_EQ(fresh.watchCount(), 1u) << "the root, watched by start";
    stop->store(false);
    fresh.watchTree();
    EXPECT_EQ(fresh.watchCount(), 6u);
}

// Depth first, a long chain would take the whole budget; breadth first, the shallow folders get it.
TEST_F(WatchedTree, WithinTheBudgetShallowFoldersComeFirstAndTheGapIsReportedOnce) {
    fs::create_directories(at("a/b/c/d/e"));
    fs::create_directories(at("Shots"));
    InotifyWatcher budgeted;
    ASSERT_TRUE(budgeted.start(root));
    budgeted.setWatchBudget(4);
    budgeted.watchTree();
    EXPECT_EQ(budgeted.watchCount(), 4u); // the root, a, Shots and a/b
    writeFile(at("Shots/x.png"));
    const FileEventBatch first = budgeted.takeBatch();
    EXPECT_TRUE(byPath(first).count(at("Shots/x.png")));
    EXPECT_EQ(mustScans(first), std::vector<std::string>{at("a/b/c")}) << "the first folder left out";
    EXPECT_EQ(budgeted.unwatchedFolders(), 3u) << "a/b/c and the two below it";

    overflow(root);
    const FileEventBatch again = budgeted.takeBatch();
    EXPECT_EQ(mustScans(again), std::vector<std::string>{root}) << "the gap is not reported again";
    EXPECT_EQ(budgeted.watchCount(), 4u);
    EXPECT_EQ(budgeted.unwatchedFolders(), 3u) << "counted afresh by the walk after the overflow";
}

// The system's limit is machine-wide: the watch calls fail with its ENOSPC once the root (watched
// again by the walk) and three folders are watched.
TEST_F(WatchedTree, TheWatchLimitMetMidWalkGivesBackHalfAndCountsEveryFolderLeftOut) {
    for (const char* dir : {"a/b/1", "a/b/2", "c/3", "c/4/5"}) fs::create_directories(at(dir));
    InotifyWatcher limited;
    ASSERT_TRUE(limited.start(root));
    int calls = 0;
    limited.setAddWatch([&calls](int fd, const char* path, std::uint32_t mask) {
        if (++calls > 4) {
            errno = ENOSPC;
            return -1;
        }
        return ::inotify_add_watch(fd, path, mask);
    });
    limited.watchTree();
    const std::size_t folders = 8; // a, a/b, a/b/1, a/b/2, c, c/3, c/4, c/4/5
    EXPECT_EQ(limited.watchCount(), 2u) << "the root and one of the three watched: half of what it held";
    EXPECT_EQ(limited.unwatchedFolders(), folders - (limited.watchCount() - 1));
    EXPECT_EQ(mustScans(limited.takeBatch()).size(), 1u) << "the gap, reported once";

    // A new folder met past the limit adds to the count.
    fs::create_directories(at("new"));
    const std::size_t before = limited.unwatchedFolders();
    limited.takeBatch();
    EXPECT_EQ(limited.unwatchedFolders(), before + 1);
}

// The count is of the folders left unwatched now: a folder that comes and goes, or is met again by
// another walk, is not counted twice, and one that leaves the tree no longer counts.
TEST_F(WatchedTree, FoldersLeftUnwatchedAreCountedAsTheyAreNow) {
    fs::create_directories(at("keep/inner"));
    InotifyWatcher budgeted;
    ASSERT_TRUE(budgeted.start(root));
    budgeted.setWatchBudget(1); // the root alone
    budgeted.watchTree();
    budgeted.takeBatch();
    ASSERT_EQ(budgeted.unwatchedFolders(), 4u) << "a, a/b, keep and keep/inner";
    for (int i = 0; i < 10; ++i) {
        fs::create_directory(at("come"));
        budgeted.takeBatch();
        EXPECT_EQ(budgeted.unwatchedFolders(), 5u) << "made, round " << i;
        fs::remove(at("come"));
        budgeted.takeBatch();
        EXPECT_EQ(budgeted.unwatchedFolders(), 4u) << "removed, round " << i;
    }
    fs::rename(at("keep"), at("kept"));
    budgeted.takeBatch();
    EXPECT_EQ(budgeted.unwatchedFolders(), 4u) << "moved within the tree";
    overflow(root);
    budgeted.takeBatch();
    EXPECT_EQ(budgeted.unwatchedFolders(), 4u) << "met again by the walk after an overflow";
    fs::rename(at("kept"), beside("outside"));
    budgeted.takeBatch();
    EXPECT_EQ(budgeted.unwatchedFolders(), 2u) << "kept and kept/inner moved out of the tree";
}

// A folder made while a long walk runs is walked on its own when the walk reads its creation; the
// long walk, meeting it later, does not count it again.
TEST_F(WatchedTree, AFolderMadeDuringALongWalkIsCountedOnce) {
    const std::size_t folders = InotifyWatcher::kDrainEvery + 40;
    for (std::size_t i = 0; i < folders; ++i) fs::create_directories(at("many/" + std::to_string(i)));
    InotifyWatcher budgeted;
    ASSERT_TRUE(budgeted.start(at("many")));
    budgeted.setWatchBudget(2); // the root and the first folder the walk meets
    int calls = 0;
    budgeted.setAddWatch([&calls](int fd, const char* path, std::uint32_t mask) {
        const int wd = ::inotify_add_watch(fd, path, mask);
        // The first folder below the root gets a new folder just after its watch: the walk lists it
        // now and meets it past its first read of the queue.
        if (++calls == 2) fs::create_directory(std::string(path) + "/new");
        return wd;
    });
    budgeted.watchTree();
    EXPECT_EQ(budgeted.unwatchedFolders(), folders - 1 + 1) << "the folders but the watched one, and the new one";
}

TEST_F(WatchedTree, OtherFileSystemsMountedInTheTreeAreNotWalked) {
    fs::create_directories(at("mnt"));
    if (::mount("kv-test", at("mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting needs root outside a restricted container";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmountLater{at("mnt")};
    fs::create_directories(at("mnt/inside"));
    InotifyWatcher fresh;
    ASSERT_TRUE(fresh.start(root));
    fresh.watchTree();
    EXPECT_EQ(fresh.watchCount(), 3u) << "the root, a and a/b";
}
