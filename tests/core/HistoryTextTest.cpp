// The direct writer of the history files gives exactly the bytes of the first encoder
// (support/ReferenceHistoryText.h): the benchmarks' mixed history, every history fixture, every UTF-16
// unit and the ends of every number and date.
#include "core/HistoryFiles.h"

#include "HistoryTestSupport.h"
#include "records/HistoryDate.h"
#include "support/ReferenceHistoryText.h"

#include "../../bench/MixedHistory.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>

using namespace kv;

namespace {

// A fixed whole second, so the expected dates never depend on when the test runs.
const Date kNow(std::chrono::seconds(1'741'944'413));

// The fullest entry the cases below start from; each one then clears or replaces only what it is
// about. Its texts mix quotes, slashes, a two-byte letter and a character outside the 16-bit
// range, and its end lies 1.5 s after the start so that a fraction of a second is written too.
WatchEvent everyField() {
    WatchEvent e;
    e.id = QUuid("{6b29fc40-ca47-1067-b31d-00dd010662da}");
    e.sensor = Sensor::screen;
    e.device = DeviceKind::screenRecordingFile;
    e.bundleID = QStringLiteral("com.example/app");
    e.appName = QStringLiteral("Zoë \U0001F680");
    e.title = QStringLiteral("Possible screen recording renamed");
    e.detail = QStringLiteral("Movies · \"x\"");
    e.start = kNow;
    e.end = kNow + std::chrono::milliseconds(1500);
    e.whileAway = true;
    e.firstTime = true;
    e.interrupted = false;
    CaptureFile f;
    f.kind = CaptureFile::Kind::recording;
    f.change = CaptureFile::Change::renamed;
    f.path = QStringLiteral("/home/me/Movies/R \"1\".mov");
    f.previousPath = QStringLiteral("/home/me/R.mov");
    f.createdAt = kNow - std::chrono::hours(1);
    f.modifiedAt = kNow;
    f.fileType = QStringLiteral("com.apple.quicktime-movie");
    f.byteCount = 42;
    f.evidence = CaptureFile::kNameEvidence;
    e.captureFile = f;
    return e;
}

// Checks both ways out of the writer: the text returned whole and the text collected from parts. A
// failed save makes savedText return empty bytes, which shows here as a mismatch. The ASSERT
// leaves only this helper, so a calling test goes on to its next case.
void expectSameText(const QList<WatchEvent>& events) {
    const QByteArray direct = HistoryFiles::encodeEvents(events);
    const QByteArray reference = reference::encodeEvents(events);
    ASSERT_EQ(direct, reference);
    EXPECT_EQ(test::savedText(events), reference);
}

TEST(HistoryTextTest, MixedHistoryAndEveryFieldMatchTheFirstEncoder) {
    expectSameText({});
    expectSameText(bench::mixedHistory(5'000, kNow));

    // Each optional field alone, all of them, and the ends of numbers and dates.
    QList<WatchEvent> events{everyField()};
    // Only an id and a start, so everything optional stays at its default.
    WatchEvent bare;
    bare.id = QUuid::createUuid();
    bare.start = kNow;
    events.append(bare);
    // 2^53 + 1 is the first whole number a double cannot hold: a count passed through one would
    // come out as 2^53, the same as the case before it.
    for (const qint64 count : {std::numeric_limits<qint64>::min(), qint64(-1), qint64(0),
                               std::numeric_limits<qint64>::max(), qint64(1) << 53, (qint64(1) << 53) + 1}) {
        WatchEvent e = everyField();
        e.captureFile->byteCount = count;
        e.captureFile->previousPath.reset();
        e.captureFile->createdAt.reset();
        events.append(e);
    }
    // One hour beyond each end of the range, both ends, the epoch, and one microsecond before it,
    // where rounding down and cutting towards zero give different seconds. With 999'999
    // microseconds, rounding up would carry into the next second.
    for (const Date d : {HistoryDate::kEarliest - std::chrono::hours(1), HistoryDate::kEarliest,
                         HistoryDate::kLatest, HistoryDate::kLatest + std::chrono::hours(1), Date{},
                         Date(std::chrono::microseconds(-1)), kNow + std::chrono::microseconds(999'999)}) {
        WatchEvent e = bare;
        e.start = d;
        e.end = d;
        e.interrupted = true;
        events.append(e);
    }
    expectSameText(events);
}

TEST(HistoryTextTest, EveryUtf16UnitIsEscapedAsBefore) {
    // Each unit alone, then in the company that decides how a surrogate half is written: before and
    // after each kind of unit, and at the end of the text.
    QStringList texts;
    QString all;
    // The counter is wider than a UTF-16 unit: a char16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) all.append(QChar(char16_t(u)));
    // Gives 128 texts. 0xDC00 is a multiple of 512, so 0xDBFF ends one text and 0xDC00 begins the
    // next: no surrogates pair up here, and each is written as a lone half.
    for (qsizetype i = 0; i < all.size(); i += 512) texts << all.mid(i, 512);
    for (const char16_t u : {u'\0', u'a', u'/', u'\x7f', u'\xe9', u'\x2028', u'\xd7ff', u'\xd800', u'\xdbff',
                             u'\xdc00', u'\xdcff', u'\xdfff', u'\xe000', u'\xfffe', u'\xffff'}) {
        for (const char16_t v : {u'\0', u'a', u'\xe9', u'\xd800', u'\xdbff', u'\xdc00', u'\xdfff', u'\xffff'}) {
            const QChar pair[] = {QChar(u), QChar(v), QChar(u)};
            // The length is passed because the array has no terminator and may itself hold a zero
            // unit. With 0xD800 and 0xDC00, two units make a valid pair, and three make that pair
            // followed by a lone half at the end.
            texts << QString(pair, 2) << QString(pair, 3);
        }
    }
    const HistoryFiles::State state{texts, texts};
    EXPECT_EQ(HistoryFiles::encodeState(state), reference::encodeState(state));
    EXPECT_EQ(HistoryFiles::encodeState({}), reference::encodeState({}));

    QList<WatchEvent> events;
    for (const QString& text : texts) {
        WatchEvent e = everyField();
        e.appName = e.bundleID = e.title = e.detail = text;
        e.captureFile->path = e.captureFile->fileType = e.captureFile->evidence = text;
        events.append(e);
    }
    expectSameText(events);
}

// Each file is offered to both decoders, and one that neither accepts is passed over. What was
// decoded is compared with the reference encoder, not with the file's bytes, so a fixture's own
// layout does not matter.
TEST(HistoryTextTest, EveryHistoryFixtureIsWrittenAsBefore) {
    int histories = 0, states = 0;
    QDirIterator it(QStringLiteral(KV_FIXTURES), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = f.readAll();
        if (const auto events = HistoryFiles::decodeEvents(bytes)) {
            ++histories;
            SCOPED_TRACE(f.fileName().toStdString());
            expectSameText(*events);
        }
        if (const auto state = HistoryFiles::decodeState(bytes)) {
            ++states;
            EXPECT_EQ(HistoryFiles::encodeState(*state), reference::encodeState(*state)) << f.fileName().toStdString();
        }
    }
    // Without these two counts the test would pass having compared nothing, for instance if a
    // decoder refused every fixture.
    EXPECT_GE(histories, 1);
    EXPECT_GE(states, 1);
}

} // namespace
