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

#include <sys/stat.h>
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
