/*
 * Checks the CSV export by its outcome on disk: the bytes at the target path, the names left in
 * its folder, and the answer given to the callback. Most tests go through one blocking helper,
 * which starts an export and runs the event loop until the answer arrives, an empty optional
 * meaning success. The failure tests first put something at or around the target, then require a
 * non-empty problem text and the old content untouched. Two tests start exports directly, to
 * delete the receiver early and to have two under way together.
 */
#include "history/CSV.h"
#include "history/CsvExport.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// The first event carries what the format must handle: a non-ASCII letter, double quotes and a
// leading equals sign. It starts at 2024-03-05T14:07:09Z and lasts 3 seconds; the second starts an
// hour earlier and has no end set.
QList<WatchEvent> someEvents() {
    WatchEvent a;
    a.sensor = Sensor::camera;
    a.appName = QStringLiteral("Caf\u00E9 \"Cam\"");
    a.detail = QStringLiteral("=1");
    a.start = Date(std::chrono::seconds(1'709'647'629));
    a.end = a.start + std::chrono::seconds(3);
    WatchEvent b;
    b.device = DeviceKind::lid;
    b.title = QStringLiteral("Lid closed");
    b.start = a.start - std::chrono::hours(1);
    return {a, b};
}

// A file that cannot be opened gives a marker, so that a missing file never compares equal to an
// empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Hidden and system names are listed too, or a leftover temporary could go unnoticed.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A failed ASSERT returns from this helper only; the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs one export and waits for its answer.
std::optional<QString> exportTo(const QList<WatchEvent>& events, const QString& path) {
    QObject context;
    // The outer optional says whether an answer came, the inner one whether it holds a problem.
    std::optional<std::optional<QString>> answer;
    CsvExport::start(events, path, &context, [&](std::optional<QString> problem) { answer = problem; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10'000));
    // After a timeout this gives a text, so a caller expecting success fails as well.
    return answer.value_or(QStringLiteral("no answer"));
}

} // namespace

TEST(CsvExport, WritesUtf8WithoutBomAndCrLf) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Kestravine History.csv"));
    const QList<WatchEvent> events = someEvents();
    EXPECT_EQ(exportTo(events, path), std::nullopt);

    const QByteArray bytes = contents(path);
    EXPECT_EQ(bytes, CSV::make(events).toUtf8());
    EXPECT_TRUE(bytes.startsWith("start,end,")) << "no byte-order mark";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Quotes inside the quoted field are doubled, é becomes the bytes C3 A9, and =1 gets a leading
    // apostrophe.
    EXPECT_TRUE(bytes.contains("2024-03-05T14:07:09Z,2024-03-05T14:07:12Z,3,sensor,Camera,\"Caf\xC3\xA9 \"\"Cam\"\"\",,'=1,"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Kestravine History.csv")}) << "no temporary left";
}

TEST(CsvExport, ALongHistoryIsWrittenInPiecesToTheSameBytes) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("long.csv"));
    QList<WatchEvent> events;
    // Each pass adds two events, so the list holds 4 × kLinesPerPiece + 10 of them.
    for (qsizetype i = 0; i < 2 * CsvExport::kLinesPerPiece + 5; ++i) events += someEvents();
    EXPECT_EQ(exportTo(events, path), std::nullopt);
    EXPECT_EQ(contents(path), CSV::make(events).toUtf8());
}

TEST(CsvExport, ReplacesAnExistingFileWhole) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.csv"));
    // The old file is longer than the new one, so overwriting it without truncation would leave a
    // tail of x bytes.
    writeFile(path, QByteArray(10'000, 'x'));
    EXPECT_EQ(exportTo({}, path), std::nullopt);
    EXPECT_EQ(contents(path), (CSV::kHeader + QStringLiteral("\r\n")).toUtf8());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
}

TEST(CsvExport, FailuresReportTheSystemsTextAndLeaveNothingBehind) {
    TempDir dir;
    // The target's folder is a regular file: no file can be made there, whoever runs the test.
    const QString plain = dir.file(QStringLiteral("plain"));
    writeFile(plain, "keep");
    const auto notDir = exportTo(someEvents(), plain + QStringLiteral("/out.csv"));
    ASSERT_TRUE(notDir);
    EXPECT_EQ(*notDir, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(contents(plain), "keep");

    // The target is a folder: it stays as it was.
    const QString folder = dir.file(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    const auto isDir = exportTo(someEvents(), folder);
    ASSERT_TRUE(isDir);
    EXPECT_FALSE(isDir->isEmpty());
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("inner")});

    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("folder.csv"), QStringLiteral("plain")}))
        << "no temporary left";
}

// Root writes into any folder, so this case only runs for other users.
// A full disk must not pass for success: the old file stays whole and no temporary is left behind.
static void fullDiskKeepsTheOldFile(const QString& folder, const std::function<void()>& fillDisk) {
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/history.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old export\r\n");
    }
    // The disk fills only after the block above has closed the old file, so its 12 bytes are
    // already written.
    fillDisk();
    const std::optional<QString> problem = exportTo(someEvents(), path);
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old export\r\n"));
    // Filtering by name catches a temporary named after the target and ignores unrelated files in
    // the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("history")),
              QStringList{QStringLiteral("history.csv")});
}

TEST(CsvExport, AWriteCutShortKeepsTheOldFile) {
    TempDir dir;
    // Writes past 64 bytes fail as on a full disk, on any file system and for any user; the export is
    // far smaller than QSaveFile's buffer, so only the flush before the rename can see the failure.
    std::optional<FileSizeLimit> limit;
    // The limit lives outside the lambda so that it still holds during the export. The camera row
    // alone is longer than 64 bytes.
    fullDiskKeepsTheOldFile(dir.file("out"), [&] { limit.emplace(64); });
}

TEST(CsvExport, AFullFileSystemKeepsTheOldFile) {
    SmallTmpfs disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error().toStdString();
    // A failed assertion inside the lambda leaves only the lambda; the helper still runs the
    // export.
    fullDiskKeepsTheOldFile(disk.file("out"), [&] { ASSERT_TRUE(disk.fill()); });
}

TEST(CsvExport, AFolderWithoutWriteAccessKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root is never refused by folder permissions";
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.csv"));
    writeFile(path, "old");
    // Without write permission on the folder no new file can be created in it, though the old one
    // stays readable.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    // The mode is restored before the result is checked, since a failing ASSERT would return with
    // the folder still read-only.
    const auto problem = exportTo(someEvents(), path);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->isEmpty());
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
}

TEST(CsvExport, AGoneContextGetsNoAnswer) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.csv"));
    int calls = 0;
    auto* context = new QObject;
    CsvExport::start(someEvents(), path, context, [&](std::optional<QString>) { ++calls; });
    // No event loop runs between the start and this delete, so a queued answer cannot have been
    // delivered yet.
    delete context;
    // Once the pool is idle, sending the posted events would deliver any answer still queued, so a
    // count of zero means something.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(contents(path), CSV::make(someEvents()).toUtf8()) << "the file is still written";
}

TEST(CsvExport, TwoExportsRunIndependently) {
    TempDir dir;
    const QList<WatchEvent> events = someEvents();
    QObject context;
    QStringList done;
    for (const QString& name : {QStringLiteral("a.csv"), QStringLiteral("b.csv")})
        CsvExport::start(name == QLatin1String("a.csv") ? events : QList<WatchEvent>{}, dir.file(name), &context,
                         [&done, name](std::optional<QString> problem) {
                             // The name is captured by copy because the loop's list is gone when
                             // the answers come. A failed export adds nothing, so the wait below
                             // times out.
                             if (!problem) done.append(name);
                         });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 10'000));
    EXPECT_EQ(contents(dir.file(QStringLiteral("a.csv"))), CSV::make(events).toUtf8());
    // The two exports get different events, so a mix-up between them would show in the contents.
    EXPECT_EQ(contents(dir.file(QStringLiteral("b.csv"))), CSV::make({}).toUtf8());
}
