// Kills a process that keeps saving its history at random moments: after every kill the history
// file is absent or complete, holding exactly one of the generations that process saved.
#include "core/HistoryFiles.h"
#include "platform/linux/OwnerOnlyFiles.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace kv;
using namespace kv::test;

namespace {

const QUuid kNamespace("{3f1c6a52-8f57-4d0e-9a55-6f2a4c0e7b11}");

// Whether `events` is the saver's generation `events.size()`: entries n...1, newest first.
bool isGeneration(const QList<WatchEvent>& events) {
    const int n = int(events.size());
    for (int i = 0; i < n; ++i) {
        const WatchEvent& e = events[i];
        const int k = n - i;
        if (e.id != QUuid::createUuidV5(kNamespace, QByteArray::number(k))) return false;
        if (e.title != QStringLiteral("Entry %1").arg(k)) return false;
        if (e.detail != QStringLiteral("/Volumes/Drive %1").arg(k)) return false;
        if (e.start != Date(std::chrono::seconds(1'700'000'000 + k)) || e.end != e.start) return false;
    }
    return true;
}

TEST(HistoryKill, EveryKillLeavesAbsentOrOneCompleteGeneration) {
    TempDir dir;
    const QString folder = dir.file("data");
    const QString events = folder + "/events.json";
    QRandomGenerator rng(20250314);
    QElapsedTimer total;
    total.start();
    int kills = 0, lastGeneration = 0;
    for (; kills < 120; ++kills) {
        QProcess saver;
        saver.start(QStringLiteral(KV_BUILD_DIR "/helpers/history_saver"), {folder});
        ASSERT_TRUE(saver.waitForStarted(10'000));
        // Most kills land once saving runs; some land during start-up and loading.
        if (rng.bounded(8) != 0) {
            ASSERT_TRUE(saver.waitForReadyRead(10'000)) << saver.readAllStandardError().constData();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng.bounded(20'000)));
        saver.kill(); // SIGKILL
        ASSERT_TRUE(saver.waitForFinished(10'000));

        if (!QFileInfo::exists(events)) {
            ASSERT_EQ(lastGeneration, 0) << "a saved history never disappears, kill " << kills;
            continue;
        }
        const std::optional<QList<WatchEvent>> saved = HistoryFiles::decodeEvents(readBytes(events));
        ASSERT_TRUE(saved) << "kill " << kills << " left a file that does not parse";
        ASSERT_TRUE(isGeneration(*saved)) << "kill " << kills << " left a mixed history";
        ASSERT_GE(saved->size(), lastGeneration) << "kill " << kills << " lost saved generations";
        lastGeneration = int(saved->size());
        ASSERT_TRUE(HistoryFiles::decodeState(readBytes(folder + "/state.json")) || lastGeneration == 0);
    }
    EXPECT_EQ(kills, 120);

    // The saves cut short leave their temporaries; a start-up sweep takes exactly those.
    const QStringList temporaries = QDir(folder).entryList({QStringLiteral(".events.json.*"), QStringLiteral(".state.json.*")},
                                                           QDir::Files | QDir::Hidden);
    const int removed = removeStaleTemporaries(folder, {QStringLiteral("events.json"), QStringLiteral("state.json")});
    EXPECT_EQ(removed, temporaries.size());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("events.json"), QStringLiteral("state.json")}));
    EXPECT_TRUE(HistoryFiles::decodeEvents(readBytes(events)));
    std::printf("%d of %d kills left a temporary\n", int(temporaries.size()), kills);
    EXPECT_GT(lastGeneration, 300) << "the saver did save";
    // About 10 s in a debug build; a hang is caught by the test runner's time limit, not by a wall-time
    // bound here, which a busy machine would trip with nothing wrong.
    std::printf("%d kills in %lld ms\n", kills, static_cast<long long>(total.elapsed()));
}

} // namespace
