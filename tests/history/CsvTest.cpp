/*
 * Builds watch events, exports them with CSV::make and reads the text back with the strict
 * readCsv, so bad quoting fails before columns are compared. Single events go through record(),
 * which returns the event's 18 fields for the Column values to index. Line ends and quotation
 * marks are checked on the raw text, since reading removes them. Tables of cases cover durations
 * and the apostrophe guard, and seeded random texts then mix everything in one large export.
 */
#include "history/CSV.h"
#include "history/CsvReader.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

using namespace kv;
using namespace kv::test;

namespace {

using std::chrono::milliseconds;
using Seconds = std::chrono::seconds;

const Date kStart = Date(Seconds(1'709'647'629)); // 2024-03-05T14:07:09Z

// The order has to follow the header's columns, since the values index the fields directly: start
// is 0 and evidence 17. The enum is unscoped so that r[type] needs no cast.
enum Column {
    start, end, duration, type, what, app, bundleId, detail, whileAway, firstTime, interrupted,
    filePath, previousPath, fileCreated, fileModified, fileType, fileBytes, evidence
};

// The one record the export writes for `e`, read back strictly.
QStringList record(const WatchEvent& e) {
    const QString text = CSV::make({e});
    QString error;
    const auto records = readCsv(text, &error);
    EXPECT_TRUE(records) << qPrintable(error);
    // Two records are expected, the header and the event. Otherwise 18 empty fields go back, so a
    // caller can still index up to evidence without running past the list.
    if (!records || records->size() != 2) return QStringList(18);
    EXPECT_EQ(records->at(1).size(), 18);
    return records->at(1);
}

WatchEvent sensorUse(Sensor s) {
    WatchEvent e;
    e.sensor = s;
    e.bundleID = QStringLiteral("us.zoom.xos");
    e.appName = QStringLiteral("zoom.us");
    e.start = kStart;
    e.end = kStart + Seconds(65);
    return e;
}

// Start and end are equal, so the duration reads 0; no app is set, which leaves both app columns
// empty.
WatchEvent capture(DeviceKind kind) {
    WatchEvent e;
    e.device = kind;
    e.title = QStringLiteral("Screenshot saved");
    e.detail = QStringLiteral("Desktop");
    e.start = kStart;
    e.end = kStart;
    CaptureFile f;
    f.path = QStringLiteral("/Users/me/Desktop/Screen Shot.png");
    f.createdAt = kStart - Seconds(2);
    // This is 14:07:08.999 and the expected column is 14:07:08: fractions are cut off, not
    // rounded.
    f.modifiedAt = kStart - Seconds(1) + milliseconds(999);
    f.fileType = QStringLiteral("public.png");
    f.byteCount = 482133;
    f.evidence = CaptureFile::kTagEvidence;
    e.captureFile = f;
    return e;
}

} // namespace

TEST(Csv, EmptyListGivesTheHeaderLineAlone) {
    EXPECT_EQ(CSV::make({}),
              "start,end,duration_seconds,type,what,app,bundle_id,detail,while_away,first_time,interrupted,"
              "file_path,previous_file_path,file_created,file_modified,file_type,file_bytes,capture_evidence\r\n");
}

TEST(Csv, EveryLineEndsInCrLfInTheOrderGiven) {
    WatchEvent a = sensorUse(Sensor::mic), b = sensorUse(Sensor::screen);
    // The later event comes second, so an export that sorted newest first would fail.
    b.start = kStart + Seconds(1);
    const QString text = CSV::make({a, b});
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3);
    EXPECT_EQ(text.count(u'\n'), 3) << "no bare line feed";
    const auto records = readCsv(text);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3);
    EXPECT_EQ(records->at(0).join(u','), CSV::kHeader);
    EXPECT_EQ(records->at(1)[what], "Mic");
    EXPECT_EQ(records->at(2)[what], "Screen");
}

TEST(Csv, PiecesHoldWholeLinesAndAddUpToTheText) {
    QList<WatchEvent> events;
    for (int i = 0; i < 5; ++i) events.append(i % 2 ? capture(DeviceKind::screenshot) : sensorUse(Sensor::mic));
    // The piece size counts records, not line breaks, so this event still takes one place in its
    // piece.
    events[1].detail = QStringLiteral("two\r\nlines");
    for (const qsizetype perPiece : {0, 1, 2, 3, 6, 100}) {
        QStringList pieces;
        CSV::makeInPieces(events, perPiece, [&](const QString& p) { pieces.append(p); });
        EXPECT_EQ(pieces.join(QString()), CSV::make(events)) << perPiece << " lines a piece";
        const qsizetype lines = std::max<qsizetype>(1, perPiece);
        // Division rounded up, header included: 5 events make 6 lines, so 2 a piece gives (6 + 1)
        // / 2 = 3 pieces. A size of 0 has to work as 1.
        EXPECT_EQ(pieces.size(), (events.size() + 1 + lines - 1) / lines) << perPiece << " lines a piece";
        for (const QString& p : pieces) EXPECT_TRUE(p.endsWith(QStringLiteral("\r\n")));
    }
}

// For a sensor the what column carries the sensor's name, not the title. Without a capture file
// the last seven columns are empty but still written, so the record keeps its 18 fields.
TEST(Csv, ASensorUseWithoutCaptureFile) {
    WatchEvent e = sensorUse(Sensor::camera);
    e.title = QStringLiteral("ignored for sensors");
    e.firstTime = true;
    e.whileAway = true;
    e.interrupted = false;
    EXPECT_EQ(record(e), (QStringList{"2024-03-05T14:07:09Z", "2024-03-05T14:08:14Z", "65", "sensor", "Camera", "zoom.us",
                                      "us.zoom.xos", "", "yes", "yes", "no", "", "", "", "", "", "", ""}));
}

TEST(Csv, CaptureFilesFillTheFileColumns) {
    EXPECT_EQ(record(capture(DeviceKind::screenshot)),
              (QStringList{"2024-03-05T14:07:09Z", "2024-03-05T14:07:09Z", "0", "screenshot", "Screenshot saved", "", "",
                           "Desktop", "no", "no", "no", "/Users/me/Desktop/Screen Shot.png", "", "2024-03-05T14:07:07Z",
                           "2024-03-05T14:07:08Z", "public.png", "482133", "macOS screen capture tag"}));

    WatchEvent moved = capture(DeviceKind::screenRecordingFile);
    moved.captureFile->previousPath = QStringLiteral("/Users/me/Desktop/old.mov");
    moved.captureFile->createdAt.reset();
    moved.captureFile->modifiedAt.reset();
    moved.captureFile->byteCount = -5;
    const QStringList r = record(moved);
    EXPECT_EQ(r[type], "possible_recording");
    EXPECT_EQ(r[previousPath], "/Users/me/Desktop/old.mov");
    EXPECT_EQ(r[fileCreated], "");
    EXPECT_EQ(r[fileModified], "");
    EXPECT_EQ(r[fileBytes], "-5") << "a number column never passes the guard";
}

TEST(Csv, DeviceEventsShowTheirTitle) {
    WatchEvent lid;
    lid.device = DeviceKind::lid;
    lid.title = QStringLiteral("Lid opened");
    lid.start = kStart;
    const QStringList r = record(lid);
    EXPECT_EQ(r[type], "device");
    EXPECT_EQ(r[what], "Lid opened");
    EXPECT_EQ(r[app], "");

    // The same text that stays bare as a byte count gets the apostrophe here, because a title is
    // free text.
    lid.title = QStringLiteral("-5");
    EXPECT_EQ(record(lid)[what], "'-5");
    lid.title.reset();
    EXPECT_EQ(record(lid)[what], "");
}

// The name becomes the suffix of the test's name, so it has to be unique and hold no spaces or
// punctuation. The three texts are the columns as read back.
struct DurationCase {
    const char* name;
    std::optional<Micros> length; // end − start; none: no end
    std::optional<bool> interrupted;
    const char* end;
    const char* duration;
    const char* interruptedText;
};

class CsvDuration : public ::testing::TestWithParam<DurationCase> {};

// Length and dates are worked out apart: for 2,500,000 microseconds the duration rounds up to 3,
// while the end, 14:07:11.5, is cut to 14:07:11.
TEST_P(CsvDuration, FromWholeMicrosecondsRoundingHalvesUp) {
    const DurationCase& c = GetParam();
    WatchEvent e = sensorUse(Sensor::mic);
    e.end = c.length ? std::optional<Date>(kStart + *c.length) : std::nullopt;
    e.interrupted = c.interrupted;
    const QStringList r = record(e);
    EXPECT_EQ(r[end], c.end);
    EXPECT_EQ(r[duration], c.duration);
    EXPECT_EQ(r[interrupted], c.interruptedText);
}

// An interrupted use keeps its end but shows no duration, even with 10 known seconds. An end 90
// seconds before the start is written as it is, 14:05:39, while the duration stops at 0. A missing
// interrupted flag reads the same as false.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDuration,
    ::testing::Values(
        DurationCase{"live", std::nullopt, std::nullopt, "", "", "no"},
        DurationCase{"liveNotInterrupted", std::nullopt, false, "", "", "no"},
        DurationCase{"interruptedWithEnd", Micros(10'000'000), true, "2024-03-05T14:07:19Z", "", "yes"},
        DurationCase{"endBeforeStart", Micros(-90'000'000), std::nullopt, "2024-03-05T14:05:39Z", "0", "no"},
        DurationCase{"zero", Micros(0), std::nullopt, "2024-03-05T14:07:09Z", "0", "no"},
        DurationCase{"justBelowHalf", Micros(499'999), std::nullopt, "2024-03-05T14:07:09Z", "0", "no"},
        DurationCase{"half", Micros(500'000), std::nullopt, "2024-03-05T14:07:09Z", "1", "no"},
        DurationCase{"twoPointFortyNine", Micros(2'490'000), false, "2024-03-05T14:07:11Z", "2", "no"},
        DurationCase{"twoAndAHalf", Micros(2'500'000), std::nullopt, "2024-03-05T14:07:11Z", "3", "no"},
        DurationCase{"aDay", Micros(86'400'000'000), std::nullopt, "2024-03-06T14:07:09Z", "86400", "no"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Csv, DatesAreUtcWholeSecondsWhateverTheLocalZone) {
    QStringList r;
    WatchEvent e = sensorUse(Sensor::location);
    {
        // A local time would show 19:37:09 here. The C library rereads TZ on tzset, hence one call
        // inside the scope and one after it, so that later tests don't keep this zone.
        ScopedEnv tz("TZ", "Asia/Kolkata");
        ::tzset();
        // From 0.999 to 3.000001 seconds after kStart is 2.001001 seconds, written as 2, though
        // the shown dates, cut to :09 and :12, lie 3 apart.
        e.start = kStart + milliseconds(999);
        e.end = kStart + Seconds(3) + Micros(1);
        r = record(e);
    }
    ::tzset();
    EXPECT_EQ(r[start], "2024-03-05T14:07:09Z");
    EXPECT_EQ(r[end], "2024-03-05T14:07:12Z");
    EXPECT_EQ(r[duration], "2") << "the length is taken before the dates drop their fractions";

    // Beyond what four-digit years hold, dates are written as the nearest end of the range.
    e.start = Date(std::chrono::years(9000));
    EXPECT_EQ(record(e)[start], "9999-12-31T23:59:59Z");
}

struct GuardCase {
    const char* name;
    QString value;
    QString written; // as read back
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GuardCase. Failures then show the case's name instead of raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class CsvGuard : public ::testing::TestWithParam<GuardCase> {};

// The guard looks past leading blanks, line breaks and invisible characters. If the first
// character after them is = + - @ or a full-width form of these, an apostrophe goes before the
// whole text, with the blanks kept.
TEST_P(CsvGuard, FormulaStartsGetAnApostrophe) {
    WatchEvent e = sensorUse(Sensor::mic);
    e.detail = GetParam().value;
    EXPECT_EQ(record(e)[detail], GetParam().written);
}

// The rows from loneTab on come back unchanged: among them blanks with nothing after them, a sign
// that is not first, a text already led by an apostrophe, and U+2212, which is not the ASCII
// hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvGuard,
    ::testing::Values(
        GuardCase{"equals", "=1+1", "'=1+1"}, GuardCase{"plus", "+1", "'+1"}, GuardCase{"minus", "-5", "'-5"},
        GuardCase{"at", "@SUM(A1)", "'@SUM(A1)"}, GuardCase{"leadingSpace", " =1", "' =1"},
        GuardCase{"leadingTab", "\t=1", "'\t=1"}, GuardCase{"leadingLineBreak", "\r\n@x", "'\r\n@x"},
        GuardCase{"zeroWidthSpace", "\u200B=1", "'\u200B=1"}, GuardCase{"noBreakSpace", "\u00A0+1", "'\u00A0+1"},
        GuardCase{"lineSeparator", "\u2028-1", "'\u2028-1"}, GuardCase{"nextLine", "\u0085@", "'\u0085@"},
        GuardCase{"byteOrderMark", QChar(0xFEFF) + QString("="), QString("'") + QChar(0xFEFF) + QString("=")},
        GuardCase{"supplementaryFormatChar", "\U000E0001=1", "'\U000E0001=1"},
        GuardCase{"fullWidthEquals", "\uFF1D1", "'\uFF1D1"}, GuardCase{"fullWidthPlus", "\uFF0B1", "'\uFF0B1"},
        GuardCase{"fullWidthMinus", "\uFF0D1", "'\uFF0D1"}, GuardCase{"fullWidthAt", "\uFF20x", "'\uFF20x"},
        GuardCase{"combiningMark", "=\u0301x", "'=\u0301x"}, GuardCase{"withComma", "=SUM(A1,B1)", "'=SUM(A1,B1)"},
        GuardCase{"loneTab", "\t", "\t"}, GuardCase{"empty", "", ""}, GuardCase{"onlyBlanks", " \t\u200B\r\n", " \t\u200B\r\n"},
        GuardCase{"inside", "a=1", "a=1"}, GuardCase{"apostrophe", "'=1", "'=1"},
        GuardCase{"loneSurrogateFirst", QString(QChar(0xD800)) + "=1", QString(QChar(0xD800)) + "=1"},
        GuardCase{"emojiFirst", "\U0001F600=1", "\U0001F600=1"}, GuardCase{"dash", "\u2212" "5", "\u2212" "5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Csv, OnlyTheEightTextColumnsAreGuarded) {
    WatchEvent e = capture(DeviceKind::screenshot);
    const QString f = QStringLiteral("=x");
    e.title = e.appName = e.bundleID = e.detail = f;
    e.captureFile->path = e.captureFile->fileType = e.captureFile->evidence = f;
    e.captureFile->previousPath = f;
    const QStringList r = record(e);
    for (const Column c : {what, app, bundleId, detail, filePath, previousPath, fileType, evidence})
        EXPECT_EQ(r[c], "'=x") << "column " << c;
    // Indexed by the enum's value, so the names must follow the order of Sensor.
    const char* names[] = {"Mic", "Camera", "Location", "Screen"};
    for (const Sensor s : kAllSensors) EXPECT_EQ(record(sensorUse(s))[what], names[int(s)]);
}

TEST(Csv, QuotingAsWritten) {
    WatchEvent e = sensorUse(Sensor::mic);
    e.appName = QStringLiteral("Say \"Hi\"");
    e.bundleID = QStringLiteral("\t");
    e.detail = QStringLiteral("=a,b");
    const QString line = CSV::make({e}).section(QStringLiteral("\r\n"), 1, 1);
    // The guard comes before the quoting, so the apostrophe sits inside the quotation marks; a
    // lone tab gets neither.
    EXPECT_TRUE(line.contains(QStringLiteral(",\"Say \"\"Hi\"\"\",\t,\"'=a,b\",no,"))) << qPrintable(line);

    // A comma, a lone LF and a lone CR each force quoting on their own, and the break is kept
    // rather than turned into CR LF.
    for (const QString& v : {QStringLiteral("a,b"), QStringLiteral("a\nb"), QStringLiteral("a\rb")}) {
        e.detail = v;
        const QString text = CSV::make({e});
        EXPECT_TRUE(text.contains(u'"' + v + u'"')) << qPrintable(v);
        EXPECT_EQ(record(e)[detail], v);
    }
}

// Texts mixing every character the format or the guard cares about come back exactly, guarded
// only by one leading apostrophe.
TEST(Csv, RandomTextsReadBackStrictly) {
    const QStringList pieces{"\"", ",", "\r", "\n", "\r\n", "\t", " ", "=", "+", "-", "@", "\uFF1D", "\u200B", "a",
                             "Zoom", "\u00E9", "\U0001F600", "'", "\"\""};
    // A fixed seed and plain remainders repeat the same texts on each run, since the standard
    // fixes this generator's sequence but not that of its distributions.
    std::mt19937 rng(20240305);
    const auto randomText = [&] {
        QString s;
        const int n = int(rng() % 8);
        for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
        return s;
    };
    QList<WatchEvent> events;
    for (int i = 0; i < 400; ++i) {
        // Neither kind is a sensor, so the title reaches the what column. The lid carries a
        // capture file too, and its file columns are expected to be filled as well.
        WatchEvent e = capture(i % 2 ? DeviceKind::screenshot : DeviceKind::lid);
        e.title = randomText();
        e.appName = randomText();
        e.bundleID = randomText();
        e.detail = randomText();
        e.captureFile->path = randomText();
        e.captureFile->previousPath = randomText();
        e.captureFile->fileType = randomText();
        e.captureFile->evidence = randomText();
        events.append(e);
    }
    QString error;
    const auto records = readCsv(CSV::make(events), &error);
    ASSERT_TRUE(records) << qPrintable(error);
    ASSERT_EQ(records->size(), events.size() + 1);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const WatchEvent& e = events[i];
        const QStringList& r = records->at(i + 1);
        ASSERT_EQ(r.size(), 18) << "record " << i;
        const std::pair<Column, QString> texts[] = {
            {what, *e.title}, {app, *e.appName}, {bundleId, *e.bundleID}, {detail, *e.detail},
            {filePath, e.captureFile->path}, {previousPath, *e.captureFile->previousPath},
            {fileType, e.captureFile->fileType}, {evidence, e.captureFile->evidence}};
        for (const auto& [column, value] : texts) {
            // The two accepted forms differ in length, so a value that itself begins with an
            // apostrophe is not mistaken for a guarded one.
            const bool guarded = r[column] == u'\'' + value;
            EXPECT_TRUE(r[column] == value || guarded) << "record " << i << " column " << column;
            if (guarded) {
                // Static, so the lambda can use it without a capture. A formula character anywhere
                // in the value is enough here; the CsvGuard cases pin down where it has to stand.
                static const QString formula = QStringLiteral("=+-@\uFF1D");
                EXPECT_TRUE(std::any_of(value.begin(), value.end(), [](QChar c) { return formula.contains(c); }));
            }
        }
    }
}
