// The monitor end to end: real inotify on a real folder, the monitor thread, generations.
#include "CaptureWorkerFixture.h"
#include "sources/CaptureFileMonitor.h"

#include <QTest>

#include <unistd.h>

using namespace kv;
using namespace kv::test;
using Access = CaptureFileMonitor::Access;
using Problem = CaptureFileMonitor::Problem;
namespace fs = std::filesystem;

namespace {

// Lets queued work settle: a probe round trip through the monitor thread and back.
void settle(CaptureFileMonitor& m, const QString& anyPath) {
    bool back = false;
    auto old = m.onAccess;
    m.onAccess = [&](const QString& p, Access a) {
        if (p == anyPath + "/.settle") back = true;
        else if (old) old(p, a);
    };
    m.checkAccess(anyPath + "/.settle");
    QTest::qWaitFor([&] { return back; }, 10'000);
    m.onAccess = old;
}

struct MonitorTest : ::testing::Test {
    LaggingClock clock;
    TempDir tmp;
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
    ASSERT_TRUE(monitor.start(url(link), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000)) << "top-level discovery";
    EXPECT_EQ(access[0], std::make_pair(QString::fromStdString(root + "/Shots"), Access::unchecked));

    saveShot(root + "/Shots/shot.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(root + "/Shots/shot.png"); }, 10'000));
    EXPECT_EQ(files.back().change, CaptureFile::Change::created);

    fs::create_directories(root + "/New/deeper");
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
    ASSERT_TRUE(monitor.start(url(other), {}));
    saveShot(root + "/first.png");
    saveShot(other + "/second.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(other + "/second.png"); }, 10'000));
    settle(monitor, QString::fromStdString(other));
    EXPECT_FALSE(hasFile(root + "/first.png"));

    monitor.stop();
    saveShot(other + "/third.png");
    settle(monitor, QString::fromStdString(other));
    EXPECT_FALSE(hasFile(other + "/third.png"));
}

TEST_F(MonitorTest, TheRootRenamedAwayStopsTheMonitorAfterItsRecords) {
    ASSERT_TRUE(monitor.start(url(root), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000));
    order.clear();
    saveShot(root + "/last.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFile(root + "/last.png"); }, 10'000));
    fs::rename(root, root + "-moved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.empty(); }, 10'000));
    EXPECT_EQ(problems, std::vector<Problem>{Problem::rootMoved});
    EXPECT_EQ(order.back(), 'p');
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(toString(Problem::rootMoved), "The watched folder moved or disappeared. Restart coverage.");
}

TEST_F(MonitorTest, AccessProbes) {
    fs::create_directories(root + "/empty");
    monitor.checkAccess(QString::fromStdString(root + "/none"));
    monitor.checkAccess(QString::fromStdString(root + "/empty"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.size() == 2; }, 10'000));
    EXPECT_EQ(access[0].second, Access::missing);
    EXPECT_EQ(access[1].second, Access::readable);
    EXPECT_EQ(toString(Access::readable), "Metadata accessible");

    // A probe asked before a start belongs to the earlier generation.
    access.clear();
    fs::create_directories(root + "/Shots/inner");
    monitor.checkAccess(QString::fromStdString(root + "/Shots/inner"));
    ASSERT_TRUE(monitor.start(url(root), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access.empty(); }, 10'000)); // discovery
    settle(monitor, QString::fromStdString(root));
    for (const auto& [path, a] : access) EXPECT_NE(path, QString::fromStdString(root + "/Shots/inner"));
}

TEST_F(MonitorTest, FoldersThatCannotBeReadOrEnteredAreInaccessible) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    fs::create_directories(root + "/noread");
    fs::create_directories(root + "/noenter");
    fs::permissions(root + "/noread", fs::perms::owner_exec);
    fs::permissions(root + "/noenter", fs::perms::owner_read);
    monitor.checkAccess(QString::fromStdString(root + "/noread"));
    monitor.checkAccess(QString::fromStdString(root + "/noenter"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.size() == 2; }, 10'000));
    EXPECT_EQ(access[0].second, Access::inaccessible);
    EXPECT_EQ(access[1].second, Access::inaccessible);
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
    monitor.onAccess = [&](const QString&, Access) { back = true; };
    monitor.checkAccess(QString::fromStdString(root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return back; }, 10'000));
}
