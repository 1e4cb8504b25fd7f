// The note the Captures tab shows when the watch limit leaves folders unwatched: the monitor over the
// real inotify watcher and real folders, with the limits read from a /proc of the test's making.
#include "CaptureWorkerFixture.h"
#include "platform/linux/InotifyWatcher.h"
#include "sources/CaptureFileMonitor.h"

#include <QTest>

#include <fstream>

using namespace kv;
using namespace kv::test;
using Problem = CaptureFileMonitor::Problem;
namespace fs = std::filesystem;

namespace {

// A user namespace other than the initial one, whose own limit of 2 watches is the lower: a budget
// of one watch, the root's.
void makeContainerProc(const std::string& proc) {
    fs::create_directories(proc + "/self");
    fs::create_directories(proc + "/sys/user");
    fs::create_directories(proc + "/sys/fs/inotify");
    std::ofstream(proc + "/self/uid_map") << "         0       1000          1\n";
    std::ofstream(proc + "/sys/user/max_inotify_watches") << "2\n";
    std::ofstream(proc + "/sys/fs/inotify/max_user_watches") << "524288\n";
}

TEST(WatchLimitNote, NamesTheFoldersUnwatchedNowAndTheLimitThatApplies) {
    LaggingClock clock;
    TempDir tmp;
    const std::string base = fs::canonical(tmp.path().toStdString()).string();
    const std::string proc = base + "/proc";
    const std::string root = base + "/home";
    makeContainerProc(proc);
    fs::create_directories(root + "/Pictures");
    fs::create_directories(root + "/Videos/Screencasts");

    CaptureFileMonitor monitor{clock, Micros(50'000), [proc]() -> std::unique_ptr<FileEventSource> {
                                   auto watcher = std::make_unique<InotifyWatcher>();
                                   watcher->setProcRoot(proc);
                                   return watcher;
                               }};
    monitor.setCaptureNames(DesktopCaptureNames::english());
    std::vector<Problem> problems;
    monitor.onProblem = [&problems](Problem p) { problems.push_back(p); };
    const auto lastNote = [&problems] { return problems.empty() ? QString() : toString(problems.back()); };
    const auto noteSays = [&](const QString& folders) {
        return QTest::qWaitFor([&] { return lastNote().contains(folders); }, 10'000);
    };
    ASSERT_TRUE(monitor.start(QUrl::fromLocalFile(QString::fromStdString(root)), {}));

    ASSERT_TRUE(noteSays(QStringLiteral("3 folders are not watched"))) << lastNote().toStdString();
    EXPECT_EQ(problems.back().kind, Problem::watchLimit);
    EXPECT_TRUE(lastNote().contains(QStringLiteral("Raise user.max_inotify_watches (for example, sudo sysctl "
                                                   "user.max_inotify_watches=524288")))
        << lastNote().toStdString();
    EXPECT_FALSE(lastNote().contains(QStringLiteral("fs.inotify"))) << lastNote().toStdString();

    // A folder made and removed again and again beside them: counted while it is there, then not.
    for (int i = 0; i < 10; ++i) {
        fs::create_directory(root + "/Scratch");
        ASSERT_TRUE(noteSays(QStringLiteral("4 folders are not watched"))) << "made, round " << i << ": " << lastNote().toStdString();
        fs::remove(root + "/Scratch");
        ASSERT_TRUE(noteSays(QStringLiteral("3 folders are not watched"))) << "removed, round " << i << ": " << lastNote().toStdString();
    }
    // Once no folder is left unwatched, that is told too, and the note goes.
    fs::remove_all(root + "/Pictures");
    fs::remove_all(root + "/Videos");
    EXPECT_TRUE(QTest::qWaitFor([&] { return problems.back().kind == Problem::watchLimit && problems.back().unwatchedFolders == 0; }, 10'000))
        << lastNote().toStdString();
    monitor.stop();
}

} // namespace
