// The atomic owner-only write: a write that cannot be completed leaves the file as it was and says so,
// and a link standing at the path is replaced, never written through.
#include "platform/linux/OwnerOnlyFiles.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Sizes around the 16 KiB a buffered writer holds before its first real write.
const qsizetype kSizes[] = {1, 100, 16384, 16385, 100000};

// Everything in `folder` but the filler of a full file system: a failed write leaves no temporary file.
QStringList entries(const QString& folder) {
    QStringList out = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.removeAll(QStringLiteral("filler"));
    return out;
}

} // namespace

TEST(OwnerOnlyFiles, AWriteCutShortKeepsTheOldFileAndFails) {
    TempDir dir;
    const QString path = dir.file("state.json");
    ASSERT_TRUE(writeOwnerOnlyFile(path, "{\"old\":true}"));
    // Writes past 64 bytes fail, as they do on a full disk: on any file system and for any user.
    FileSizeLimit limit(64);
    for (const qsizetype size : kSizes) {
        const QByteArray bytes(size, 'n');
        EXPECT_EQ(writeOwnerOnlyFile(path, bytes), size <= 64) << size;
        EXPECT_EQ(fileBytes(path), size <= 64 ? bytes : QByteArray("{\"old\":true}")) << size;
        ASSERT_TRUE(size > 64 || writeOwnerOnlyFile(path, "{\"old\":true}"));
        EXPECT_EQ(entries(dir.path()), QStringList{"state.json"}) << size;
    }
}

TEST(OwnerOnlyFiles, AFullFileSystemKeepsTheOldFileAndFails) {
    SmallTmpfs disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error().toStdString();
    const QString path = disk.file("events.json");
    ASSERT_TRUE(writeOwnerOnlyFile(path, "[\"saved\"]"));
    ASSERT_TRUE(disk.fill());
    for (const qsizetype size : kSizes) {
        EXPECT_FALSE(writeOwnerOnlyFile(path, QByteArray(size, 'n'))) << size;
        EXPECT_EQ(fileBytes(path), QByteArray("[\"saved\"]")) << size;
        EXPECT_EQ(entries(disk.path()), QStringList{"events.json"}) << size;
    }
    ASSERT_TRUE(QFile::remove(disk.file("filler")));
    EXPECT_TRUE(writeOwnerOnlyFile(path, "[]"));
    EXPECT_EQ(fileBytes(path), QByteArray("[]"));
}

TEST(OwnerOnlyFiles, ALinkAtThePathIsReplacedNotWrittenThrough) {
    TempDir dir;
    const QString target = dir.file("dotfiles/defaults.json");
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles")));
    ASSERT_TRUE(writeOwnerOnlyFile(target, "{\"kept\":1}"));
    const QString path = dir.file("defaults.json");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);

    ASSERT_TRUE(writeOwnerOnlyFile(path, "{\"new\":1}"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(fileBytes(path), QByteArray("{\"new\":1}"));
    EXPECT_EQ(fileBytes(target), QByteArray("{\"kept\":1}"));
}

TEST(OwnerOnlyFiles, MoveAsideKeepsWhateverStandsAtThePathUnderARecoveryName) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    EXPECT_FALSE(moveAside(path)); // nothing there
    ASSERT_EQ(::symlink("elsewhere.json", QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(moveAside(path));
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                    "defaults-recovery-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json"))
                    .match(left[0])
                    .hasMatch())
        << left[0].toStdString();
    EXPECT_EQ(QFile::symLinkTarget(dir.file(left[0])), dir.file("elsewhere.json")); // the link itself moved
}

namespace {

bool make(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(OwnerOnlyFiles, AStartUpSweepRemovesOnlyAbandonedTemporariesOfTheNamedFiles) {
    TempDir dir;
    const QString f = dir.path();
    const QString outside = dir.file(QStringLiteral("outside/target"));
    QDir().mkpath(dir.file(QStringLiteral("outside")));
    ASSERT_TRUE(make(outside, "keep"));
    const QStringList abandoned = {".defaults.json.AbC123", ".defaults.json.zzzzzz", ".events.json.000000"};
    for (const QString& n : abandoned) ASSERT_TRUE(make(f + u'/' + n));
    const QStringList alike = {".defaults.json.AbC12", ".defaults.json.AbC1234", ".defaults.json.AbC-23",
                               "defaults.json.AbC123", ".other.json.AbC123", ".defaults.jsonXAbC123", "defaults.json"};
    for (const QString& n : alike) ASSERT_TRUE(make(f + u'/' + n));
    // Not regular files: a link (to a file outside), a folder and a pipe under temporary names.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(f + "/.defaults.json.Lnk123").constData()), 0);
    ASSERT_TRUE(QDir().mkdir(f + "/.defaults.json.Dir123"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f + "/.defaults.json.Fif123").constData(), 0600), 0);
    // One a live writer still holds.
    const QString held = f + "/.defaults.json.Live12";
    ASSERT_TRUE(make(held));
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    EXPECT_EQ(removeStaleTemporaries(f, {QStringLiteral("defaults.json"), QStringLiteral("events.json")}), abandoned.size());
    const QStringList left = QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : abandoned) EXPECT_FALSE(left.contains(n)) << n.toStdString();
    for (const QString& n : alike + QStringList{".defaults.json.Lnk123", ".defaults.json.Dir123", ".defaults.json.Fif123",
                                                ".defaults.json.Live12"})
        EXPECT_TRUE(left.contains(n)) << n.toStdString();
    EXPECT_EQ(fileBytes(outside), QByteArray("keep"));

    // Once its writer is gone, the held one goes too.
    ::close(holder);
    EXPECT_EQ(removeStaleTemporaries(f, {QStringLiteral("defaults.json")}), 1);
    EXPECT_FALSE(QFile::exists(held));

    if (::geteuid() == 0) {
        // A file of another user under such a name is not ours to remove (as root only: a user cannot
        // give a file away).
        const QString foreign = f + "/.defaults.json.Frgn12";
        ASSERT_TRUE(make(foreign));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_EQ(removeStaleTemporaries(f, {QStringLiteral("defaults.json")}), 0);
        EXPECT_TRUE(QFile::exists(foreign));
    }
}

TEST(OwnerOnlyFiles, SweepsRacingWithWritesNeverBreakAWrite) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("state.json"));
    std::atomic<bool> done{false};
    std::atomic<int> failed{0};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i)
            if (!writeOwnerOnlyFile(path, QByteArray(20000 + i, char('a' + i % 26)))) ++failed;
        done = true;
    });
    while (!done) removeStaleTemporaries(dir.path(), {QStringLiteral("state.json")});
    writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(fileBytes(path), QByteArray(20000 + 299, char('a' + 299 % 26)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"state.json"});
}
