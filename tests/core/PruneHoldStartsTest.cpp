// Starts of the whole activity model over real files: a settings file that chose a history length is
// found damaged while the disk holding it is full, and the history must survive every start until a
// length is chosen again.
#include "ModelFakes.h"
#include "support/FullDisk.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "platform/linux/JsonDefaultsStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kv::test {
namespace {

class PruneHoldStarts : public ::testing::Test {
protected:
    // One run of the application: its settings and history read from the files, the model started
    // (which prunes), `during` run, then the model shut down (which writes the history).
    void runOnce(const std::function<void(AppSettings&, AppModel&)>& during = {}) {
        JsonDefaultsStore defaults(settingsPath());
        AppSettings settings(defaults);
        EventStore store(history.path(), clock, sched);
        CallLog log;
        FakeParts fakes(log, defaults, clock, sched);
        AppModel::Parts parts = std::move(fakes.parts);
        parts.appName = [](const QString& id) { return id; };
        parts.userDirsFile = history.file(QStringLiteral("user-dirs.dirs"));
        AppModel model(settings, store, std::move(parts));
        model.start();
        held = settings.pruneHeld();
        saveNotice = settings.saveNotice();
        if (during) during(settings, model);
        model.shutdown();
    }

    // The ages in days of the uses the history file holds.
    QList<int> agesOnDisk() {
        EventStore store(history.path(), clock, sched);
        QList<int> ages;
        for (const WatchEvent& e : store.events())
            ages.append(int(std::chrono::duration_cast<std::chrono::days>(clock.now() - *e.end).count()));
        std::sort(ages.begin(), ages.end());
        return ages;
    }

    QString settingsPath() const { return disk.file(QStringLiteral("Kestravine/defaults.json")); }

    SmallTmpfs disk{"64k"};
    TempDir history;
    ManualClock clock;
    ManualScheduler sched{clock};
    bool held = false;
    std::optional<QString> saveNotice;
};

TEST_F(PruneHoldStarts, AFullDiskNeverTurnsTheHoldIntoADeletion) {
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system for the full disk: " << qPrintable(disk.error());
    {
        EventStore store(history.path(), clock, sched);
        for (int days : {10, 45, 80, 200}) {
            WatchEvent use;
            use.id = QUuid::createUuid();
            use.sensor = Sensor::mic;
            use.bundleID = QStringLiteral("com.example.recorder");
            use.appName = QStringLiteral("Recorder");
            use.start = clock.now() - std::chrono::days(days) - std::chrono::minutes(5);
            use.end = clock.now() - std::chrono::days(days);
            store.insert(use);
        }
        store.flush(true);
    }
    ASSERT_TRUE(QDir().mkpath(disk.file(QStringLiteral("Kestravine"))));
    {
        // The user chose a year; the file was then cut short.
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"historyDays": {"type": "integer", "value": "365"}, "checkForUpd)");
    }
    ASSERT_TRUE(disk.fill());
    const QList<int> all{10, 45, 80, 200};

    // First start: the file is moved aside, the mark that holds pruning cannot be written, and the
    // panel is told that changes cannot be saved.
    runOnce();
    EXPECT_TRUE(held);
    EXPECT_TRUE(saveNotice.has_value());
    EXPECT_FALSE(QFileInfo::exists(settingsPath())) << "nothing could be written in the file's place";
    EXPECT_EQ(agesOnDisk(), all);

    // Second start, the disk still full: the copy kept aside holds the hold.
    runOnce();
    EXPECT_TRUE(held);
    EXPECT_EQ(agesOnDisk(), all);

    // Third start, room again: still held, and now marked in a new settings file.
    ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
    runOnce();
    EXPECT_TRUE(held);
    EXPECT_FALSE(saveNotice.has_value());
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(agesOnDisk(), all);

    // Choosing a length ends the hold: pruning resumes at once and at every later start.
    runOnce([](AppSettings& settings, AppModel&) { settings.setHistoryDays(90); });
    EXPECT_EQ(agesOnDisk(), (QList<int>{10, 45, 80}));
    clock.advance(std::chrono::days(20));
    runOnce();
    EXPECT_FALSE(held);
    EXPECT_EQ(agesOnDisk(), (QList<int>{30, 65}));
}

} // namespace
} // namespace kv::test
