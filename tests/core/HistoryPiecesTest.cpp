// The pieces a save hands to the writer must hold exactly the store's entries, in order, after any
// sequence of changes, and must encode to the same bytes as the list itself.
#include "core/HistoryFiles.h"
#include "core/HistoryPieces.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace kv {
namespace {

WatchEvent entry(int n) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.start = Date(std::chrono::seconds(1'741'944'413 + n));
    e.title = QStringLiteral("entry %1").arg(n);
    return e;
}

TEST(HistoryPieces, FollowsEveryChangeOfTheListItMirrors) {
    std::mt19937 random(7);
    QList<WatchEvent> list;
    for (int i = 0; i < 700; ++i) list.append(entry(i));
    HistoryPieces pieces;
    pieces.assign(list);
    int next = 1000;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(random() % 10);
        if (op < 6 || list.isEmpty()) { // inserts, mostly at the front as the store's are
            const qsizetype at = op < 3 ? 0 : qsizetype(random() % (list.size() + 1));
            const WatchEvent e = entry(next++);
            list.insert(at, e);
            pieces.insert(at, e);
        } else if (op < 9) {
            const qsizetype at = qsizetype(random() % list.size());
            WatchEvent e = list[at];
            e.end = e.start;
            list[at] = e;
            pieces.replace(at, e);
        } else {
            const int mod = 2 + int(random() % 40);
            const auto drop = [mod](const WatchEvent& e) { return e.start.time_since_epoch().count() % mod == 0; };
            list.removeIf(drop);
            pieces.removeIf(drop);
        }
        ASSERT_EQ(pieces.size(), list.size()) << "step " << step;
    }
    EXPECT_EQ(pieces.toList(), list);
    EXPECT_EQ(test::savedText(pieces.pieces()), HistoryFiles::encodeEvents(list));
}

TEST(HistoryPieces, ASnapshotKeepsWhatItHeldWhenTaken) {
    QList<WatchEvent> list{entry(1), entry(2), entry(3)};
    HistoryPieces pieces;
    pieces.assign(list);
    const std::vector<HistoryPieces::Piece> snapshot = pieces.pieces();
    const QByteArray before = test::savedText(snapshot);

    pieces.insert(0, entry(4));
    WatchEvent ended = list[1];
    ended.end = ended.start;
    pieces.replace(2, ended);
    pieces.removeIf([&](const WatchEvent& e) { return e.id == list[2].id; });

    EXPECT_EQ(test::savedText(snapshot), before);
    EXPECT_EQ(test::savedText(snapshot), HistoryFiles::encodeEvents(list));
    EXPECT_EQ(pieces.size(), 3);
}

TEST(HistoryPieces, AnEmptyHistoryEncodesAsAnEmptyArray) {
    HistoryPieces pieces;
    pieces.assign({});
    EXPECT_EQ(test::savedText(pieces.pieces()), QByteArray("[]"));
    pieces.insert(0, entry(1));
    pieces.removeIf([](const WatchEvent&) { return true; });
    EXPECT_EQ(pieces.size(), 0);
    EXPECT_EQ(test::savedText(pieces.pieces()), QByteArray("[]"));
}

// A long history is written in parts, whose text together is the whole history's; a part the file
// refuses fails the save.
TEST(HistoryPieces, ALongHistoryIsWrittenInPartsAndARefusedPartFailsIt) {
    QList<WatchEvent> list;
    for (int i = 0; i < 3000; ++i) {
        WatchEvent e = entry(i);
        if (i == 1500) e.detail = QString(300'000, QChar(0x1F)); // one text longer than a part, escaped
        list.append(e);
    }
    HistoryPieces pieces;
    pieces.assign(list);
    int parts = 0;
    EXPECT_EQ(test::savedText(pieces.pieces(), &parts), HistoryFiles::encodeEvents(list));
    EXPECT_GE(parts, 3);

    int offered = 0;
    EXPECT_FALSE(HistoryFiles::writeEvents(pieces.pieces(), [&](QByteArrayView) { return ++offered < 2; }));
    EXPECT_EQ(offered, 2) << "nothing more is offered once a part was refused";
}

} // namespace
} // namespace kv
