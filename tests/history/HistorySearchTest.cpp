// The History window's search a slice at a time: however the text is typed and however little is
// searched between keys, it finds exactly what the filter finds in one pass, in the same order; a text
// that only grew tests only what the shorter one found.
#include "history/HistorySearch.h"

#include <gtest/gtest.h>

using namespace kv;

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
