// The History window's search a slice at a time: however the text is typed and however little is
// searched between keys, it finds exactly what the filter finds in one pass, in the same order; a text
// that only grew tests only what the shorter one found.
#include "history/HistorySearch.h"

#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

using namespace kv;
using kv::test::ManualClock;
using kv::test::ManualScheduler;
using kv::test::TempDir;

namespace {

// Events of every shape the search reads: app names, titles, bare identifiers, none of them, details
// (one with a letter whose lower case is ASCII), device events and captures. Latest start first. The
// second half repeat the texts of the first, sharing them as the entries of a loaded history do.
QList<WatchEvent> mixedEvents() {
    const char* names[] = {"Camo Studio", nullptr, "Zoom", "\u212Aelvin Lab", "FaceTime", nullptr};
    const char* titles[] = {"Screenshot saved", "Lid opened", nullptr, "Camera helper"};
    const char* bundles[] = {"com.reincubate.camo", nullptr, "us.zoom.xos", "org.Example.Cam"};
    const char* details[] = {nullptr, "webcam", "Built-in Keyboard \u00B7 14 keys", nullptr, "zoom\nline2"};
    QList<WatchEvent> out;
    for (int i = 0; i < 48; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = Date(std::chrono::seconds(1'741'944'413 - 60 * i));
        if (i % 6 == 4) e.device = i % 12 == 4 ? DeviceKind::screenshot : DeviceKind::lid;
        else e.sensor = kAllSensors[std::size_t(i % 4)];
        if (const char* s = names[i % 6]) e.appName = QString::fromUtf8(s);
        if (const char* s = titles[i % 4]) e.title = QString::fromUtf8(s);
        if (const char* s = bundles[i % 7 % 4]) e.bundleID = QString::fromUtf8(s);
        if (const char* s = details[i % 5]) e.detail = QString::fromUtf8(s);
        out.append(e);
    }
    for (qsizetype i = 0; i < 48; ++i) {
        WatchEvent e = out[(i * 5) % 48];
        e.id = QUuid::createUuid();
        e.start = out.last().start - std::chrono::seconds(60);
        out.append(e);
    }
    return out;
}

} // namespace

TEST(HistorySearchSlices, WhateverTheKeysAndSlicesItFindsWhatTheFilterFinds) {
    const QList<WatchEvent> events = mixedEvents();
    // Typed key by key, taken back, typed anew; texts that restrict nothing; a fallback name.
    const QStringList texts = {"c", "ca", "cam", "camo", "camo ", "camo s", "cam", "c", "", "z", "zo", "zoom", "zoom\n",
                               " \t", "k", "ke", "kelvin", "u", "unknown", "\u212A", "SCREEN", "screenshot"};
    const HistoryFilter chips[] = {HistoryFilter::all(), HistoryFilter::sensor(Sensor::camera), HistoryFilter::device(),
                                   HistoryFilter::screenshot()};
    for (const qsizetype slice : {1, 5, 1000}) {
        for (const HistoryFilter& chip : chips) {
            kv::HistorySearch search;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "slice " << slice << ", chip " << int(chip.kind()) << ", text \""
                                                << texts[i].toStdString() << '"');
                search.start(events, chip, HistoryQuery::normalisedQuery(texts[i]));
                search.advance(slice);
                // Every other key is searched to its end before the next; the rest are overtaken.
                if (i % 2 == 0 && i + 1 < texts.size()) continue;
                while (!search.advance(slice)) {
                }
                EXPECT_EQ(search.found(), HistoryQuery::filtered(events, chip, texts[i]));
            }
        }
    }
}

TEST(HistorySearchSlices, ATextThatOnlyGrewTestsOnlyWhatTheShorterFound) {
    const QList<WatchEvent> events = mixedEvents();
    kv::HistorySearch search;
    search.start(events, HistoryFilter::all(), QStringLiteral("c"));
    ASSERT_TRUE(search.advance(events.size()));
    const qsizetype shorter = search.found().size();
    ASSERT_LT(shorter, events.size());

    search.start(events, HistoryFilter::all(), QStringLiteral("cam"));
    EXPECT_TRUE(search.advance(shorter));
    EXPECT_EQ(search.found(), HistoryQuery::filtered(events, HistoryFilter::all(), QStringLiteral("cam")));
    // Searching again for the same text keeps what was found.
    search.start(events, HistoryFilter::all(), QStringLiteral("cam"));
    EXPECT_TRUE(search.done());

    // A text that is not a longer form, another chip, or a list that changed: the whole list again.
    const auto wholeListAgain = [&](const HistoryFilter& chip, const QString& text) {
        search.start(events, chip, text);
        return !search.advance(shorter) && search.advance(events.size()) && search.found() == HistoryQuery::filtered(events, chip, text);
    };
    EXPECT_TRUE(wholeListAgain(HistoryFilter::all(), QStringLiteral("ca")));
    EXPECT_TRUE(wholeListAgain(HistoryFilter::all(), QString()));
    EXPECT_TRUE(wholeListAgain(HistoryFilter::sensor(Sensor::mic), QStringLiteral("a")));
    search.forget();
    EXPECT_TRUE(search.found().isEmpty());
    EXPECT_TRUE(wholeListAgain(HistoryFilter::sensor(Sensor::mic), QStringLiteral("am")));
}

// Thousands of texts, each shared by a few entries, more than the search remembers at once: every
// entry is answered as looking at its own texts answers it.
TEST(HistorySearchSlices, EntriesSharingTextsAreFoundAsTheirOwnTextsSay) {
    QList<WatchEvent> events;
    for (int i = 0; i < 9000; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = Date(std::chrono::seconds(1'741'944'413 - i));
        e.sensor = Sensor::mic;
        e.appName = QStringLiteral("App %1").arg(i);
        e.bundleID = QStringLiteral("org.example.App%1").arg(i % 3000);
        if (i % 3 == 0) e.detail = QStringLiteral("Via Helper %1").arg(i % 7);
        events.append(e);
    }
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 9000; ++i) {
            WatchEvent e = events[(i * 7 + copy) % 9000];
            e.id = QUuid::createUuid();
            events.append(e);
        }
    for (const char* text : {"app 12", "pp1", "helper 3", "example.app29", "app 8999", "zz"}) {
        SCOPED_TRACE(text);
        const QString needle = HistoryQuery::normalisedQuery(QString::fromUtf8(text));
        EventRefs each;
        for (const WatchEvent& e : events)
            if (HistoryQuery::passes(e, HistoryFilter::all(), needle)) each.append(&e);
        EXPECT_EQ(HistoryQuery::filtered(events, HistoryFilter::all(), needle), each);
        kv::HistorySearch search;
        search.start(events, HistoryFilter::all(), needle);
        while (!search.advance(1000)) {
        }
        EXPECT_EQ(search.found(), each);
    }
}

// A search under way follows every kind of change of the store's list, told after each: entries put
// in at the front (into the list's room), a little below it, in the middle and at the oldest end,
// ended, taken out, pruned, and a list that moved in memory. Whatever the slice and wherever the
// change falls (among the entries tested or not yet), once done it finds what the filter finds over
// the list as it is then; a narrowed search too. Only a reset is not followed.
TEST(HistorySearchSlices, ASearchFollowsTheStoresChangesAndFindsWhatTheFilterFindsInTheListAsItIsNow) {
    TempDir dir;
    ManualClock clock;
    ManualScheduler sched{clock};
    ASSERT_TRUE(QDir().mkpath(dir.file("data")));
    ASSERT_TRUE(QFile::setPermissions(dir.file("data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QList<WatchEvent> loaded = mixedEvents();
    QFile file(dir.file("data/events.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HistoryFiles::encodeEvents(loaded));
    file.close();

    std::mt19937 random(5);
    const HistoryFilter chips[] = {HistoryFilter::all(), HistoryFilter::sensor(Sensor::camera), HistoryFilter::device()};
    for (const qsizetype slice : {1, 7, 40}) {
        for (const HistoryFilter& chip : chips) {
            for (const bool narrowed : {false, true}) {
                SCOPED_TRACE(testing::Message() << "slice " << slice << ", chip " << int(chip.kind()) << ", narrowed " << narrowed);
                EventStore store(dir.file("data"), clock, sched);
                kv::HistorySearch search;
                std::optional<bool> followed;
                QObject::connect(&store, &EventStore::eventsEdited, [&](const EventsEdit& edit) { followed = search.follow(edit); });
                const QString text = QStringLiteral("cam");
                if (narrowed) {
                    search.start(store.events(), chip, QStringLiteral("ca"));
                    search.advance(30);
                }
                search.start(store.events(), chip, text);
                int changes = 0;
                while (!search.advance(slice)) {
                    const QList<WatchEvent>& events = store.events();
                    const Date newest = events.first().start;
                    const int op = int(random() % 8);
                    WatchEvent e = mixedEvents()[qsizetype(random() % 96)];
                    e.id = QUuid::createUuid();
                    switch (op) {
                    case 0: // a new use at the front, or many, until the room runs out and the list moves
                    case 1:
                        e.start = newest + std::chrono::seconds(1);
                        store.insert(e);
                        if (op == 1) store.makeRoomForNewEntries(5000);
                        break;
                    case 2: // a little below the newest, in the middle, at the oldest end
                        e.start = events[qsizetype(random() % std::min<qsizetype>(events.size(), 4))].start - std::chrono::seconds(1);
                        store.insert(e);
                        break;
                    case 3:
                        e.start = events[qsizetype(random() % events.size())].start;
                        store.insert(e);
                        break;
                    case 4:
                        e.start = events.last().start - std::chrono::seconds(1);
                        store.insert(e);
                        break;
                    case 5:
                        store.endEvent(events[qsizetype(random() % events.size())].id, newest, random() % 2 == 0);
                        break;
                    case 6: {
                        QSet<QUuid> ids;
                        for (int k = 0; k < 3; ++k) ids.insert(events[qsizetype(random() % events.size())].id);
                        store.remove(ids);
                        break;
                    }
                    default: store.prune(1, events.last().end.value_or(newest) + std::chrono::hours(24) + std::chrono::seconds(61));
                    }
                    if (followed) {
                        EXPECT_TRUE(*followed) << "change " << changes;
                        ++changes;
                    }
                    followed.reset();
                }
                EXPECT_GT(changes, 0);
                // As plain arrays: two empty lists, one that held entries, compare without reading either.
                const EventRefs expected = HistoryQuery::filtered(store.events(), chip, text);
                EXPECT_EQ(std::vector(search.found().cbegin(), search.found().cend()),
                          std::vector(expected.cbegin(), expected.cend()));
                store.clear();
                EXPECT_EQ(followed, false) << "a reset is not followed";
            }
        }
    }
}
