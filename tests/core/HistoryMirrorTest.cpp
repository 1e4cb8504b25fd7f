// The writer's own copy of the history: read from the file as the store reads it, changed by the
// store's changes, and written by every save. A save must always write exactly the store's list.
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "core/HistoryMirror.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "HistoryTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <random>

namespace kv {
namespace {

using test::at;
using test::ManualClock;
using test::ManualScheduler;
using test::TempDir;

WatchEvent entry(int n, double start) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = Sensor::mic;
    e.bundleID = QStringLiteral("com.example.app%1").arg(n % 5);
    e.appName = QStringLiteral("App %1").arg(n % 5);
    e.start = at(start);
    e.end = at(start + 30);
    return e;
}

// A file as another run left it: out of order, with equal starts, and with uses left open, so that
// reading it sorts and ends entries. Every kind of change follows in a random order, with saves
// between them, some queued behind others and some waited for; each save waited for holds the list.
TEST(HistoryMirror, EverySaveWritesTheStoresListWhateverTheChangesBefore) {
    TempDir dir;
    ManualClock clock;
    ManualScheduler sched{clock};
    std::mt19937 random(11);
    QList<WatchEvent> file;
    for (int i = 0; i < 600; ++i) {
        WatchEvent e = entry(i, double(random() % 400) * 3600);
        if (i % 7 == 0) e.end.reset();
        file.append(e);
    }
    ASSERT_TRUE(QDir().mkpath(dir.file("data")));
    ASSERT_TRUE(QFile::setPermissions(dir.file("data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(test::writeBytes(dir.file("data/events.json"), HistoryFiles::encodeEvents(file)));
    auto store = std::make_unique<EventStore>(dir.file("data"), clock, sched);
    ASSERT_EQ(store->events().size(), 600);
    const auto saved = [&] { return test::readBytes(dir.file("data/events.json")); };
    store->flush(true);
    ASSERT_EQ(saved(), HistoryFiles::encodeEvents(store->events())) << "the file as read, sorted and ended";

    QList<QUuid> live;
    for (int step = 0; step < 600; ++step) {
        const int op = int(random() % 20);
        const QList<WatchEvent>& events = store->events();
        if (op < 8 || events.isEmpty()) { // a use starts, mostly now, sometimes among older ones
            WatchEvent e = entry(step, op < 5 ? 400.0 * 3600 + step : double(random() % 400) * 3600);
            e.end.reset();
            live.append(e.id);
            store->insert(e);
        } else if (op < 13) { // one ends, or an entry is ended again
            const QUuid id = !live.isEmpty() && op < 11 ? live.takeAt(qsizetype(random() % live.size()))
                                                         : events[qsizetype(random() % events.size())].id;
            store->endEvent(id, at(401.0 * 3600 + step), op == 12);
        } else if (op < 16) {
            QSet<QUuid> ids;
            for (int k = 0; k < 1 + op % 3; ++k) ids.insert(events[qsizetype(random() % events.size())].id);
            store->remove(ids);
        } else {
            store->prune(16 + std::int64_t(random() % 8), at(405.0 * 3600));
        }
        if (step == 450) store->clear();
        if (step % 20 == 7) store->flush(false);
        if (step % 80 == 19) {
            // A save waited for (a quit) writes the store's own list.
            store->flush(true);
            ASSERT_EQ(saved(), HistoryFiles::encodeEvents(store->events())) << "step " << step;
        } else if (step % 80 == 59) {
            // The saves on their own time write the writer's copy, changed since by every change.
            const QByteArray expected = HistoryFiles::encodeEvents(store->events());
            ASSERT_TRUE(QTest::qWaitFor([&] {
                sched.advance(1.0);
                return !store->saveInFlight() && saved() == expected;
            }, 10'000)) << "step " << step;
        }
    }
    EXPECT_EQ(store->storageNotice(), std::nullopt);
}

// A copy that does not hold the store's list (a file read otherwise, a change missed) is never
// written, then or later: the file keeps the history it held.
TEST(HistoryMirror, ACopyThatIsNotTheStoresListIsNeverWritten) {
    const QList<WatchEvent> three{entry(1, 30), entry(2, 20), entry(3, 10)};
    const QByteArray bytes = HistoryFiles::encodeEvents(three);
    struct Case {
        const char* name;
        QByteArray file;
        qsizetype storeRead;
        qsizetype storeHolds;
        bool written;
    };
    const Case cases[] = {
        {"read as the store read it", bytes, 3, 3, true},
        {"the store read more", bytes, 4, 4, false},
        {"the store holds more now", bytes, 3, 4, false},
        {"unreadable", QByteArray("[{"), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryMirror mirror;
        mirror.read(c.file, 0, c.storeRead);
        int offered = 0;
        const auto sink = [&](QByteArrayView) { return ++offered > 0; };
        EXPECT_EQ(mirror.write(c.storeHolds, sink), c.written);
        EXPECT_EQ(mirror.broken(), !c.written);
        if (!c.written) {
            EXPECT_EQ(offered, 0);
            EXPECT_FALSE(mirror.write(mirror.events().size(), sink)) << "broken for good";
            EXPECT_EQ(offered, 0);
        }
    }
}

TEST(HistorySaveText, AnEmptyHistoryIsAnEmptyArray) {
    EXPECT_EQ(test::savedText({}), QByteArray("[]"));
    HistoryMirror mirror;
    mirror.apply({[](QList<WatchEvent>& l) { l.append(entry(1, 1)); }, [](QList<WatchEvent>& l) { l.clear(); }});
    EXPECT_TRUE(mirror.write(0, [](QByteArrayView part) { return part == "[]"; }));
}

// A long history is written in parts, whose text together is the whole history's; a part the file
// refuses fails the save.
TEST(HistorySaveText, ALongHistoryIsWrittenInPartsAndARefusedPartFailsIt) {
    QList<WatchEvent> list;
    for (int i = 0; i < 3000; ++i) {
        WatchEvent e = entry(i, i);
        if (i == 1500) e.detail = QString(300'000, QChar(0x1F)); // one text longer than a part, escaped
        list.append(e);
    }
    int parts = 0;
    EXPECT_EQ(test::savedText(list, &parts), HistoryFiles::encodeEvents(list));
    EXPECT_GE(parts, 3);

    int offered = 0;
    EXPECT_FALSE(HistoryFiles::writeEvents(list, [&](QByteArrayView) { return ++offered < 2; }));
    EXPECT_EQ(offered, 2) << "nothing more is offered once a part was refused";
}

} // namespace
} // namespace kv
