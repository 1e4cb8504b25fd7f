// The running program finds its companion files beside it, also once an upgrade has replaced or
// removed its own file while it runs (the kernel then links it as "<path> (deleted)").
#include "platform/ExecutableFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(KV_BUILD_DIR "/helpers/beside_self");

QString ask(QProcess& p) {
    p.write("\n");
    if (!p.waitForReadyRead(30'000)) return QStringLiteral("(no answer)");
    while (!p.canReadLine() && p.waitForReadyRead(30'000)) {
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

} // namespace

TEST(ExecutableFolder, CompanionFilesAreFoundBesideAProgramWhoseFileWasRemovedOrReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("kestravine"));
    ASSERT_TRUE(QFile::copy(kHelper, copy));
    QProcess p;
    p.start(copy, {});
    ASSERT_TRUE(p.waitForStarted());
    const QString expected = dir.filePath(QStringLiteral("kestravine-log"));
    EXPECT_EQ(ask(p), expected);

    ASSERT_TRUE(QFile::remove(copy)); // removed, as an upgrade's unpacking does before it writes anew
    EXPECT_EQ(ask(p), expected);
    ASSERT_TRUE(QFile::copy(kHelper, copy)); // and the new version in its place
    EXPECT_EQ(ask(p), expected);

    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished());
}
