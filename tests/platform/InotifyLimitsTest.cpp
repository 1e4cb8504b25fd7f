// Counting the watches the current user holds, from a /proc of our own making and from the real one.
#include "platform/linux/InotifyLimits.h"
#include "platform/linux/InotifyWatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

TEST(InotifyLimits, CountsTheWatchLinesOfInotifyDescriptors) {
    TempDir tmp;
    const std::string proc = tmp.path().toStdString();
    const auto fd = [&](const std::string& pid, const std::string& n, const std::string& target,
                        const std::string& info) {
        fs::create_directories(proc + "/" + pid + "/fd");
        fs::create_directories(proc + "/" + pid + "/fdinfo");
        fs::create_symlink(target, proc + "/" + pid + "/fd/" + n);
        std::ofstream(proc + "/" + pid + "/fdinfo/" + n) << info;
    };
    const std::string wd = "inotify wd:1 ino:2 sdev:3 mask:fce ignored_mask:0\n";
    fd("10", "3", "anon_inode:inotify", "pos:\t0\nflags:\t02004000\n" + wd + wd + wd);
    fd("10", "4", "/dev/null", wd); // not an inotify instance
    fd("11", "5", "anon_inode:inotify", wd);
    fs::create_directories(proc + "/self-named"); // not a process
    EXPECT_EQ(inotifyWatchesInUse(proc), 4u);
}

TEST(InotifyLimits, OurOwnWatchesAreCounted) {
    TempDir tmp;
    const std::string root = tmp.path().toStdString() + "/tree";
    for (int i = 0; i < 20; ++i) fs::create_directories(root + "/d" + std::to_string(i));
    // Only this process: other programs of the same user come and go while the test runs.
    const std::string proc = tmp.path().toStdString() + "/proc";
    fs::create_directories(proc);
    fs::create_directory_symlink("/proc/" + std::to_string(::getpid()), proc + "/" + std::to_string(::getpid()));
    const std::size_t before = inotifyWatchesInUse(proc);
    InotifyWatcher w;
    ASSERT_TRUE(w.start(root));
    w.setWatchBudget(1000);
    w.watchTree();
    ASSERT_EQ(w.watchCount(), 21u);
    EXPECT_GE(inotifyWatchesInUse(proc), before + 21) << "the tree's watches and the root's ancestors'";
}
