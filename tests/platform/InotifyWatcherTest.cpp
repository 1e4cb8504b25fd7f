#include "platform/linux/InotifyWatcher.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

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
    writeFile(at("one"));
    writeFile(at("two"));
    // Alternating targets keep the kernel from merging the events; the queue holds 16384 by default.
    for (int i = 0; i < 20000; ++i) ::chmod(at(i % 2 ? "one" : "two").c_str(), i % 4 < 2 ? 0600 : 0644);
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
