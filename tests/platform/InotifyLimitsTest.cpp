// Counting the watches the current user holds, from a /proc of our own making and from the real one.
#include "platform/linux/InotifyLimits.h"
#include "platform/linux/InotifyWatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>

#include <filesystem>
#include <optional>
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

// A /proc holding what the limits are read from; a missing value stays unwritten.
void makeProc(const std::string& proc, const char* uidMap, const char* ownLimit, const char* initLimit) {
    fs::create_directories(proc + "/self");
    fs::create_directories(proc + "/sys/user");
    fs::create_directories(proc + "/sys/fs/inotify");
    if (uidMap) std::ofstream(proc + "/self/uid_map") << uidMap;
    if (ownLimit) std::ofstream(proc + "/sys/user/max_inotify_watches") << ownLimit;
    if (initLimit) std::ofstream(proc + "/sys/fs/inotify/max_user_watches") << initLimit;
}

TEST(InotifyLimits, TheLimitThatAppliesIsNamedByTheSettingThatHoldsIt) {
    const char* initialMap = "         0          0 4294967295\n";
    const char* containerMap = "         0       1000          1\n";
    const struct {
        const char* uidMap;
        const char* ownLimit;
        const char* initLimit;
        std::size_t watches;
        const char* setting;
    } cases[] = {
        {initialMap, "524288\n", "524288\n", 524288, "fs.inotify.max_user_watches"}, // one setting, two names
        {initialMap, "8192\n", "524288\n", 8192, "fs.inotify.max_user_watches"},
        {containerMap, "120\n", "524288\n", 120, "user.max_inotify_watches"},
        {containerMap, "524288\n", "524288\n", 524288, "user.max_inotify_watches"},
        // A new namespace's own limit is unbounded until set: the init namespace's is the one met.
        {containerMap, "2147483647\n", "524288\n", 524288, "fs.inotify.max_user_watches"},
        {"         0          0 4294967295\n      1000       1000          1\n", "120\n", "524288\n", 120,
         "user.max_inotify_watches"},
        {nullptr, "120\n", "524288\n", 120, "fs.inotify.max_user_watches"}, // no uid map: no namespaces
        {containerMap, nullptr, "524288\n", 524288, "fs.inotify.max_user_watches"},
        {containerMap, "120\n", nullptr, 120, "user.max_inotify_watches"},
        {containerMap, nullptr, nullptr, 8192, "fs.inotify.max_user_watches"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        const std::string proc = tmp.path().toStdString();
        makeProc(proc, c.uidMap, c.ownLimit, c.initLimit);
        const InotifyWatchLimit limit = inotifyWatchLimit(proc);
        EXPECT_EQ(limit.watches, c.watches) << (c.uidMap ? c.uidMap : "no map") << " " << (c.ownLimit ? c.ownLimit : "-");
        EXPECT_EQ(limit.setting, c.setting) << (c.uidMap ? c.uidMap : "no map") << " " << (c.ownLimit ? c.ownLimit : "-");
        EXPECT_EQ(inotifyWatchBudget(limit, proc), c.watches / 2) << "no process in this /proc holds a watch";
    }
}

// A container or sandbox lowers the watch limit of its user namespace; the init namespace's limit,
// far higher, must not be what the budget is taken from.
namespace {

struct NamespaceRun {
    bool ran = false;
    std::size_t limit = 0, held = 0;
    int others = 0;
    QString setting;
};

NamespaceRun watchInNamespace(const TempDir& tmp, int limit, std::optional<int> budget) {
    const std::string tree = tmp.path().toStdString() + "/tree";
    const std::string other = tmp.path().toStdString() + "/other";
    for (int i = 0; i < 150; ++i) fs::create_directories(tree + "/a" + std::to_string(i / 10) + "/b" + std::to_string(i));
    for (int i = 0; i < 200; ++i) fs::create_directories(other + "/o" + std::to_string(i));
    QStringList args{QString::number(limit), QString::fromStdString(tree), QString::fromStdString(other)};
    if (budget) args << QString::number(*budget);
    QProcess child;
    child.start(QStringLiteral(KV_BUILD_DIR "/helpers/watch_in_namespace"), args);
    NamespaceRun run;
    if (!child.waitForFinished(60000) || child.exitCode() == 77) return run;
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const auto parts = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    if (parts.size() != 4) return run;
    run.ran = true;
    run.limit = parts[0].section(u'=', 1).toULong();
    run.held = parts[1].section(u'=', 1).toULong();
    run.others = parts[2].section(u'=', 1).toInt();
    run.setting = parts[3].section(u'=', 1);
    return run;
}

} // namespace

TEST(InotifyLimits, TheNamespaceLimitLeavesOtherProgramsTheirHalf) {
    TempDir tmp;
    const NamespaceRun run = watchInNamespace(tmp, 120, std::nullopt);
    if (!run.ran) GTEST_SKIP() << "no user namespace with its own watch limit can be made here";
    EXPECT_EQ(run.limit, 120u);
    EXPECT_EQ(run.setting, QStringLiteral("user.max_inotify_watches")) << "the namespace's own limit is the one met";
    EXPECT_LE(run.held, 60u);
    EXPECT_GE(static_cast<std::size_t>(run.others), 120 - 60 - 20) << "the root's ancestors take a few as well";
}

TEST(InotifyLimits, MeetingTheLimitHandsHalfOfTheWatchesBack) {
    // A budget far above the real limit (a parent namespace's limit cannot be read): the walk meets
    // ENOSPC, keeps half of what it took and leaves the rest to others.
    TempDir tmp;
    const NamespaceRun run = watchInNamespace(tmp, 120, 100000);
    if (!run.ran) GTEST_SKIP() << "no user namespace with its own watch limit can be made here";
    EXPECT_GE(run.held, 20u);
    EXPECT_LE(run.held, 60u);
    EXPECT_GE(static_cast<std::size_t>(run.others), run.held);
}
