// What an interrupted update left behind: the start-up sweep takes this application's own stale work
// folders and staged copies, and nothing else; a stop at quit ends the unpack and the copy at once.
#include "ReleaseFiles.h"
#include "support/NoPermissionOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "updater/UpdateLeftovers.h"
#include "updater/UpdateManager.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kv;
using namespace kv::test;
using UM = UpdateManager;

namespace {

const QString kUuid = QStringLiteral("0F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6");
const QString kWork = QStringLiteral("Kestravine-Update-") + kUuid;
const QString kStaged = QStringLiteral(".Kestravine-Update-") + kUuid + QStringLiteral(".app");

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A leftover as an interrupted installation leaves it: files, folders, and a link out to `outside`.
void leftover(const QString& folder, const QString& outside) {
    write(folder + "/Kestravine.tar.xz", QByteArray(70000, 'x'));
    write(folder + "/mount/Kestravine.app/lib/data.bin", "d");
    QFile::link(outside, folder + "/mount/Kestravine.app/out");
}

} // namespace

TEST(UpdateLeftovers, NamesAreExactlyTheOnesTheUpdaterMakes) {
    EXPECT_TRUE(UpdateLeftovers::isWorkFolderName(kWork));
    EXPECT_TRUE(UpdateLeftovers::isStagedCopyName(kStaged));
    for (const QString& other : {kWork.toLower(), QStringLiteral("Kestravine-Update-"), kWork + "x", kWork + ".app", "." + kWork,
                                 QString(kWork).replace(19, 1, "G"), QString(kWork).replace(19, 1, "-"), QStringLiteral("Kestravine-DL-") + kUuid})
        EXPECT_FALSE(UpdateLeftovers::isWorkFolderName(other)) << qPrintable(other);
    for (const QString& other : {kWork, kStaged.mid(1), "." + kWork + ".App", "." + kWork.toLower() + ".app", kStaged + ".app"})
        EXPECT_FALSE(UpdateLeftovers::isStagedCopyName(other)) << qPrintable(other);
}

TEST(UpdateLeftovers, SweepRemovesOwnStaleFoldersButNoForeignFileLinkOrHeldFolder) {
    TempDir temp;
    TempDir apps;
    TempDir elsewhere;
    write(elsewhere.file("precious"), "keep");
    // Stale: a work folder in the temporary folder and a staged copy beside the application.
    leftover(temp.file(kWork), elsewhere.path());
    leftover(apps.file(kStaged), elsewhere.path());
    // Spared: a file under our name, a link under our name, other names, the application itself.
    const QString other = QStringLiteral("Kestravine-Update-1F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6");
    write(temp.file(other), "a file of someone else's");
    const QString linked = QStringLiteral("Kestravine-Update-2F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6");
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp.file(linked)));
    write(temp.file(kWork.toLower() + "/x"), "x");
    write(apps.file("Kestravine.app/kestravine"), "app");
    write(apps.file(kWork + "/x"), "a work folder's name beside the application");
    // Held: a running installation's folder.
    const QString held = QStringLiteral("Kestravine-Update-3F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6");
    write(temp.file(held + "/Kestravine.tar.xz"), "in use");
    UniqueFd hold = UpdateLeftovers::holdFolder(temp.file(held));
    ASSERT_TRUE(hold);

    EXPECT_EQ(UpdateLeftovers::sweep(temp.path(), true, false), 1);
    EXPECT_EQ(entries(temp.path()), QStringList({other, linked, held, kWork.toLower()}));
    EXPECT_EQ(UpdateLeftovers::sweep(apps.path(), false, true), 1);
    EXPECT_EQ(entries(apps.path()), QStringList({kWork, "Kestravine.app"}));
    // Nothing was removed through a link.
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"precious"});
    EXPECT_EQ(readAll(elsewhere.file("precious")), QByteArray("keep"));
    // Once let go, the folder is stale too.
    hold.reset();
    EXPECT_EQ(UpdateLeftovers::sweep(temp.path(), true, false), 1);
    EXPECT_EQ(entries(temp.path()), QStringList({other, linked, kWork.toLower()}));
}

TEST(UpdateLeftovers, SweepSparesAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder owned by another user";
    TempDir temp;
    write(temp.file(kWork + "/x"), "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(temp.file(kWork)).constData(), 12345, 12345), 0);
    EXPECT_EQ(UpdateLeftovers::sweep(temp.path(), true, true), 0);
    EXPECT_EQ(entries(temp.path()), QStringList{kWork});
}

TEST(UpdateLeftovers, TheStartUpSweepLooksInTheTemporaryFolder) {
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    write(temp.file(kWork + "/Kestravine.tar.xz"), "x");
    write(temp.file("unrelated"), "y");
    UpdateLeftovers::sweepAtStart();
    EXPECT_EQ(entries(temp.path()), QStringList{"unrelated"});
}

TEST(InstallStopTest, AStopKillsTheRunningToolWithItsGroupAndEndsTheUnpack) {
    TempDir dir;
    const QString pidFile = dir.file("child");
    InstallStop stop;
    UM::Failure result;
    // The tool starts a child of its own, as a copy tool could; both go.
    std::thread worker([&] {
        result = UM::runProcess(QStringLiteral("/bin/bash"),
                                {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $! > \"$1\"; wait"), QStringLiteral("tool"), pidFile},
                                &stop);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(pidFile).trimmed().toInt() > 0; }, 10000));
    const pid_t child = readAll(pidFile).trimmed().toInt();
    stop.stop();
    worker.join();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<UpdateError>(*result));
    // The grandchild, in the tool's group, is gone too (or only waits to be reaped).
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(child));
        return stat.isEmpty() || stat.contains(") Z ");
    }, 10000));

    // A stopped unpack writes nothing more and fails.
    const QString archive = dir.file("Kestravine.tar.xz");
    ASSERT_TRUE(writeTar(archive, appEntries("example.kestravine.Kestravine", "2.0", dir.file("log"), "new")));
    ASSERT_TRUE(QDir().mkpath(dir.file("mount")));
    EXPECT_TRUE(UM::attachDMG(archive, dir.file("mount"), &stop).has_value());
    EXPECT_EQ(entries(dir.file("mount")), QStringList());
}

TEST(UpdateLeftovers, SwapLeftoversBesideTheAppGoUnlessTheirScriptRuns) {
    const QString app = QStringLiteral("Kestravine.app");
    const std::vector<std::pair<QString, std::optional<qint64>>> names = {
        {"Kestravine.app.update-backup.4321", 4321},
        {"Kestravine.app.update-started.17", 17},
        {"Kestravine.app.update-backup.", std::nullopt},
        {"Kestravine.app.update-backup.12a", std::nullopt},
        {"Kestravine.app.update-backup.012", std::nullopt},
        {"Kestravine.app.update-backup.-1", std::nullopt},
        {"Kestravine.app.update-backup.1234567890", std::nullopt},
        {"Other.app.update-backup.12", std::nullopt},
        {"kestravine.app.update-backup.12", std::nullopt},
        {"Kestravine.app.update-other.12", std::nullopt},
    };
    for (const auto& [name, pid] : names) EXPECT_EQ(UpdateLeftovers::swapLeftoverPid(name, app), pid) << qPrintable(name);

    TempDir apps;
    TempDir elsewhere;
    write(elsewhere.file("precious"), "keep");
    write(apps.file("Kestravine.app/kestravine"), "app");
    write(apps.file("Kestravine.app/kestravine-log"), "tool");
    for (const char* p : {"Kestravine.app/kestravine", "Kestravine.app/kestravine-log"})
        ::chmod(QFile::encodeName(apps.file(p)).constData(), 0755);
    const qint64 gone = goneProcess();
    // Stale: a backup and a mark of a script that is gone, and a backup whose pid now names a process
    // that is no swap script (this test).
    const QString backup = QStringLiteral("Kestravine.app.update-backup.%1").arg(gone);
    leftover(apps.file(backup), elsewhere.path());
    write(apps.file(QStringLiteral("Kestravine.app.update-started.%1").arg(gone)), "");
    write(apps.file(QStringLiteral("Kestravine.app.update-backup.%1/x").arg(::getpid())), "x");
    // Spared: a link under such a name, another application's backup.
    const QString link = QStringLiteral("Kestravine.app.update-backup.%1").arg(gone + 1);
    ASSERT_TRUE(QFile::link(elsewhere.path(), apps.file(link)));
    write(apps.file(QStringLiteral("Other.app.update-backup.%1/x").arg(gone)), "x");

    EXPECT_FALSE(UpdateLeftovers::isLiveSwapScript(::getpid(), apps.file("Kestravine.app")));
    EXPECT_EQ(UpdateLeftovers::sweepSwapLeftovers(apps.file("Kestravine.app")), 3);
    EXPECT_EQ(entries(apps.path()), QStringList({"Kestravine.app", link, QStringLiteral("Other.app.update-backup.%1").arg(gone)}));
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"precious"});
}

// A dead swap's backup holding read-only folders is swept whole: the sweep opens each folder up to its
// owner before emptying it, through descriptors, so a link inside leads nowhere and what it points at
// keeps its mode. Root empties read-only folders anyway, so the sweep runs without that power here.
TEST(UpdateLeftovers, ADeadBackupWithReadOnlyFoldersIsSweptWithoutTouchingWhatALinkLeadsTo) {
    TempDir apps;
    TempDir elsewhere;
    const QString kept = elsewhere.file(QStringLiteral("shared"));
    write(kept + QStringLiteral("/file"), "keep");
    ::chmod(QFile::encodeName(kept).constData(), 0555);
    write(apps.file("Kestravine.app/kestravine"), "app");
    write(apps.file("Kestravine.app/kestravine-log"), "tool");
    for (const char* p : {"Kestravine.app/kestravine", "Kestravine.app/kestravine-log"})
        ::chmod(QFile::encodeName(apps.file(p)).constData(), 0755);
    const QString backup = apps.file(QStringLiteral("Kestravine.app.update-backup.%1").arg(goneProcess()));
    write(backup + QStringLiteral("/lib/read-only/inner/file"), "x");
    write(backup + QStringLiteral("/lib/closed/file"), "x");
    ASSERT_TRUE(QFile::link(kept, backup + QStringLiteral("/lib/read-only/out")));
    for (const auto& [folder, mode] : {std::pair{QStringLiteral("/lib/read-only/inner"), 0555}, {QStringLiteral("/lib/read-only"), 0555},
                                       {QStringLiteral("/lib/closed"), 0}, {QString(), 0555}})
        ASSERT_EQ(::chmod(QFile::encodeName(backup + folder).constData(), mode_t(mode)), 0);

    {
        NoPermissionOverride asAUser;
        EXPECT_EQ(UpdateLeftovers::sweepSwapLeftovers(apps.file("Kestravine.app")), 1);
    }
    EXPECT_EQ(entries(apps.path()), QStringList{"Kestravine.app"});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u) << "the folder a link led to was changed";
    EXPECT_EQ(readAll(kept + QStringLiteral("/file")), QByteArray("keep"));
    ::chmod(QFile::encodeName(kept).constData(), 0755);
}
