// The history file is read by a direct reader, with QJsonDocument behind it for whatever the
// direct reader does not take. Both must always give the same entries.
#include "core/HistoryFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace kv;

namespace {

// The general way: a JSON document, then its entries.
std::optional<QList<WatchEvent>> readGenerally(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // The array check matters because array() on a document that holds an object returns an empty
    // array, which would pass for an empty history. fromJsonArray can still refuse a well-formed
    // array, for instance when a title is a number.
    if (err.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return WatchEvent::fromJsonArray(doc.array());
}

// 2025-03-14T09:26:53Z. It has to be a whole second, since a start with a fraction is refused as
// damaged and the round trips below compare dates exactly.
const Date kStart(std::chrono::seconds(1'741'944'413));

// An entry with a sensor, an app and an end. The title, device and capture file stay unset, so a
// round trip also shows that absent members come back absent.
WatchEvent sensorEntry(const QString& appName) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = Sensor::mic;
    e.bundleID = QStringLiteral("com.example.app");
    e.appName = appName;
    e.start = kStart;
    e.end = kStart + std::chrono::seconds(30);
    e.firstTime = true;
    return e;
}

// The counterpart of sensorEntry: a device, a title and a nested capture file, but no end. The
// byte count is a parameter so that callers can try the limits of its range.
WatchEvent captureEntry(qint64 byteCount) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.device = DeviceKind::screenRecordingFile;
    e.title = QStringLiteral("Possible screen recording renamed");
    e.detail = QStringLiteral("Movies");
    e.start = kStart;
    e.whileAway = true;
    e.interrupted = true;
    CaptureFile f;
    f.kind = CaptureFile::Kind::recording;
    f.change = CaptureFile::Change::renamed;
    // Quotes, a backslash and slashes all need an escape in the written JSON, here inside the
    // nested object.
    f.path = QStringLiteral("/home/me/Movies/Recording \"final\" \\ 2.mov");
    f.previousPath = QStringLiteral("/home/me/Movies/Recording.mov");
    f.modifiedAt = kStart;
    f.fileType = QStringLiteral("com.apple.quicktime-movie");
    f.byteCount = byteCount;
    f.evidence = CaptureFile::kNameEvidence;
    e.captureFile = f;
    return e;
}

TEST(HistoryDecodeTest, WrittenFilesAreReadDirectlyAndBackUnchanged) {
    // Texts that stress the string forms the writer produces: escapes, controls, every UTF-8 length.
    const QList<QString> names = {
        QStringLiteral("Plain"),
        QStringLiteral("Zoë · Café"),
        QStringLiteral("日本語アプリ"),
        QStringLiteral("Rocket 🚀 and 😀"),
        QStringLiteral("tab\tnew line\nreturn\r bell\a nul") + QChar(0) + QStringLiteral("end"),
        QStringLiteral("quote \" backslash \\ slash /"),
        QString(QChar(0xFFFE)) + QChar(0xFDD0) + QStringLiteral(" non-characters"),
        QString(),
    };
    QList<WatchEvent> events;
    for (const QString& name : names) events.append(sensorEntry(name));
    // 2^53 is 9007199254740992, the point up to which a double holds each integer exactly. With 16
    // digits it is still read directly, unlike the 19-digit count in the next test.
    for (const qint64 size : {qint64(0), qint64(-1), qint64(123456789), (qint64(1) << 53)})
        events.append(captureEntry(size));
    events.append(WatchEvent{}); // the bare required keys

    const QByteArray bytes = HistoryFiles::encodeEvents(events);
    // The direct reader must take whatever the writer produces. A nullopt here would fail the
    // comparison, even though decodeEvents could still fall back to the general way.
    EXPECT_EQ(HistoryFiles::decodeEventsDirectly(bytes), events);
    EXPECT_EQ(readGenerally(bytes), events);
    // An empty array is a valid history without entries and must stay distinct from nullopt, which
    // means not read.
    EXPECT_EQ(HistoryFiles::decodeEventsDirectly("[]"), QList<WatchEvent>{});
}

TEST(HistoryDecodeTest, WhatTheDirectReaderLeavesIsReadTheGeneralWay) {
    const QByteArray id = R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da")";
    // With the lower-case id above, this differs from the writer's own form: the zone is an
    // offset, and 10:26:53+01:00 is the same instant as 09:26:53Z.
    const QByteArray rest = R"("start":"2025-03-14T10:26:53+01:00","whileAway":false,"firstTime":false)";
    // Makes an object with just the required keys and pastes `more` in before the closing brace,
    // so `more` has to begin with its own comma.
    const auto entry = [&](const QByteArray& more) { return "{" + id + "," + rest + more + "}"; };
    // Stops right after the colon of byteCount. A row adds the number and the brace that closes
    // the capture file, as in "-0}"; entry() then closes the outer object.
    const QByteArray capture =
        R"("captureFile":{"kind":"screenshot","change":"created","path":"\/a","fileType":"public.png",)"
        R"("evidence":"x","byteCount":)";
    struct Case {
        const char* what;
        QByteArray text;
        bool direct; // whether the direct reader takes it
        bool valid;  // whether QJsonDocument reads it as a history
        // Matters only where `valid` is true. Rows that are broken for both readers can leave it
        // at the default, since the expected result is nullopt either way.
        bool strict = true; // whether a conforming decoder takes it as JSON (else it is damaged)
    };
    // A count of 12.0 or 1e3 is a whole number in value, so the general way accepts it, while 12.5
    // makes it refuse the whole file. 1234567890123456789 would fit in 64 bits and is still left
    // to the general way. The cut-off row loses its last three characters and ends in "fal".
    const Case cases[] = {
        {"white space everywhere", " \r\n\t[ " + entry("") + " ,\n" + entry(R"( , "title" : "x" )") + " ] \n", true, true},
        {"keys in any order, null optionals", R"([{"firstTime":true,"end":null,"sensor":null,"whileAway":false,)" + id +
                                                  R"(,"start":"2025-03-14T09:26:53Z"}])", true, true},
        {"unknown keys are ignored", "[" + entry(R"(,"note":"n","count":-7,"flag":true,"more":{"a":1})") + "]", true, true},
        {"escapes of every kind", "[" + entry(R"(,"title":"\u00e9\uD83D\ude00\ud800 \/\"\\\b\f\n\r\t")") + "]", true, true},
        {"an escaped low surrogate alone, as a path that is not UTF-8 is written", "[" + entry(R"(,"title":"\udce9t")") + "]", true, true},
        {"an integer byte count", "[" + entry("," + capture + "-0}") + "]", true, true},
        {"an array value", "[" + entry(R"(,"note":[1,2])") + "]", false, true},
        {"a byte count with a fraction", "[" + entry("," + capture + "12.0}") + "]", false, true},
        {"a byte count with an exponent", "[" + entry("," + capture + "1e3}") + "]", false, true},
        {"a byte count of 19 digits", "[" + entry("," + capture + "1234567890123456789}") + "]", false, true},
        {"a repeated key", "[" + entry(R"(,"title":"a","title":"b")") + "]", false, true},
        {"a raw control character", "[" + entry(",\"title\":\"a\x01\"") + "]", false, true, false},
        {"an escaped key", "[" + entry(R"(,"tit\u006ce":"a")") + "]", false, true},
        {"objects two levels down", "[" + entry(R"(,"note":{"a":{"b":1}})") + "]", false, true},
        {"a byte order mark", "\xEF\xBB\xBF[" + entry("") + "]", false, true},
        {"a wrong type", "[" + entry(R"(,"title":7)") + "]", false, false},
        {"a missing key", R"([{"start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false}])", false, false},
        {"a byte count that is not an integer", "[" + entry("," + capture + "12.5}") + "]", false, false},
        {"an unknown escape", "[" + entry(R"(,"title":"\x")") + "]", false, true, false},
        {"an overlong UTF-8 form", "[" + entry(",\"title\":\"\xC0\xAF\"") + "]", false, false},
        {"a UTF-8 surrogate", "[" + entry(",\"title\":\"\xED\xA0\x80\"") + "]", false, false},
        {"a cut-off file", "[" + entry("").chopped(3), false, false},
        {"text after the array", "[" + entry("") + "]x", false, false},
        {"a trailing comma", "[" + entry("") + ",]", false, false},
        {"not an array", entry(""), false, false},
        {"an empty file", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto direct = HistoryFiles::decodeEventsDirectly(c.text);
        const auto general = readGenerally(c.text);
        EXPECT_EQ(direct.has_value(), c.direct);
        EXPECT_EQ(general.has_value(), c.valid);
        // A nullopt from the direct reader is no verdict on the file; it only passes the text on.
        // A value, however, is final and has to match the general reading.
        if (direct) {
            EXPECT_EQ(direct, general);
        }
        // The combined entry point follows the general reading, except for text that is not strict
        // JSON. The row with a raw control character is read by QJsonDocument and must still give
        // nullopt here.
        EXPECT_EQ(HistoryFiles::decodeEvents(c.text), c.strict ? general : std::nullopt);
    }
}

// A U+FEFF is a character like any other inside a string, also where it opens one (QJsonDocument by
// itself drops it there), whichever way the file is read.
TEST(HistoryDecodeTest, AByteOrderMarkCharacterOpeningAStringIsKept) {
    const QByteArray bom = "\xEF\xBB\xBF";
    // The title begins with the mark and the detail consists of nothing else, so dropping it would
    // leave "x" and an empty text. The object stays open for each case to close or extend.
    const QByteArray head = R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","device":"usb","start":"2025-03-14T09:26:53Z",)"
                            R"("whileAway":true,"firstTime":false,"title":")" + bom + R"(x","detail":")" + bom + "\"";
    const QString expected = QChar(0xFEFF) + QStringLiteral("x");
    // The second case has marks in two roles: the one before the array belongs to the file and is
    // skipped, those inside the strings are text and stay. The last two cases force the general
    // way, where QJsonDocument would lose them.
    const struct {
        const char* what;
        QByteArray text;
        bool direct;
    } cases[] = {
        {"as written", "[" + head + "}]", true},
        {"after a byte order mark", bom + "[" + head + "}]", false},
        {"beside a member the direct reader leaves", "[" + head + R"(,"note":[1]})" + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HistoryFiles::decodeEventsDirectly(c.text).has_value(), c.direct);
        const auto events = HistoryFiles::decodeEvents(c.text);
        // Must stop the test on failure, because the lines below read the first entry.
        ASSERT_TRUE(events && events->size() == 1);
        EXPECT_EQ(events->at(0).title, expected);
        EXPECT_EQ(events->at(0).detail, QString(QChar(0xFEFF)));
    }
    // The state file follows the same rule, here for a string inside a list.
    const auto state = HistoryFiles::decodeState(R"({"trusted":[")" + bom + R"(com.example.app"],"seen":[]})");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->trusted, QStringList{QChar(0xFEFF) + QStringLiteral("com.example.app")});
}

// What a conforming decoder rejects is a damaged file, also where QJsonDocument would read it (with
// silently altered text): each kind of fault in a field the history reads and in a member it ignores.
TEST(HistoryDecodeTest, TextAConformingDecoderRejectsIsDamaged) {
    const QByteArray head = R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","device":"usb","start":"2025-03-14T09:26:53Z",)"
                            R"("whileAway":true,"firstTime":false,)";
    const auto inTitle = [&](const QByteArray& value) { return "[" + head + R"("title":)" + value + "}]"; };
    const auto inUnknown = [&](const QByteArray& value) { return "[" + head + R"("note":)" + value + "}]"; };
    // The value sits inside the nested object, so two braces follow it: one for the capture file,
    // one for the entry.
    const auto inByteCount = [&](const QByteArray& value) {
        return "[" + head + R"("captureFile":{"kind":"screenshot","change":"created","path":"\/a","fileType":"public.png",)"
             + R"("evidence":"x","byteCount":)" + value + "}}]";
    };
    // The value with a raw NUL passes its length, 5, because a QByteArray made from a plain C
    // string would end at the NUL and lose the closing quote.
    const struct {
        const char* what;
        QByteArray value;
        // The rows hold different lambdas, each with a type of its own, so a std::function is
        // needed to store them in one column.
        std::function<QByteArray(const QByteArray&)> known; // the field the history reads
    } faults[] = {
        {"a raw tab", QByteArray("\"a\tb\""), inTitle},
        {"a raw line feed", QByteArray("\"a\nb\""), inTitle},
        {"a raw NUL", QByteArray("\"a\0b\"", 5), inTitle},
        {"an unknown escape", QByteArray(R"("\x00")"), inTitle},
        {"invalid UTF-8 after an escape", QByteArray("\"\\n\xFF\""), inTitle},
        {"a number without digits before the point", QByteArray(".5"), inByteCount},
        {"a number without digits after the point", QByteArray("2."), inByteCount},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        // The fault is tried in a field that is read and in an ignored one, since skipping an
        // unknown member must not skip the check of its text.
        for (const QByteArray& text : {f.known(f.value), inUnknown(f.value)}) {
            EXPECT_EQ(HistoryFiles::decodeEvents(text), std::nullopt) << text.constData();
            const QByteArray state = R"({"trusted":[],"seen":[],"note":)" + f.value + "}";
            EXPECT_EQ(HistoryFiles::decodeState(state), std::nullopt) << state.constData();
        }
    }
    // The same files without the fault are read.
    EXPECT_TRUE(HistoryFiles::decodeEvents(inTitle(R"("a\tb")")));
    EXPECT_TRUE(HistoryFiles::decodeEvents(inByteCount("2")));
    EXPECT_TRUE(HistoryFiles::decodeEvents(inUnknown("0.5")));
    EXPECT_TRUE(HistoryFiles::decodeState(R"({"trusted":[],"seen":[],"note":"a\tb"})"));
    // A byte order mark, which a decoder may ignore, does not make a file damaged.
    EXPECT_TRUE(HistoryFiles::decodeEvents("\xEF\xBB\xBF" + inTitle(R"("a")")));
}

// Random damage to a small file: whenever the direct reader still reads it, it reads what
// QJsonDocument reads.
TEST(HistoryDecodeTest, DamagedFilesReadDirectlyOnlyAsTheGeneralWayReadsThem) {
    QList<WatchEvent> events = {sensorEntry(QStringLiteral("Zoë 🚀\t")), captureEntry(42), WatchEvent{}};
    events[2].device = DeviceKind::lid;
    const QByteArray original = HistoryFiles::encodeEvents(events);
    // Mostly characters with a meaning in JSON: punctuation, digits, the letters of true, false
    // and null. That way many edits give text that still parses. The last bytes add control
    // characters and pieces of UTF-8 sequences.
    const QByteArray alphabet = "\"\\{}[],: 0123456789-.eEtrufalsn/u\x01\x7f\xC3\xA9\xF0\x9F";
    // The fixed seed makes a failure repeatable. The C++ standard defines the output of mt19937,
    // and taking remainders avoids the distributions, whose results differ between libraries.
    std::mt19937 random(20261216);
    int directReads = 0, changedReads = 0;
    for (int round = 0; round < 20000; ++round) {
        // Each round starts again from the intact text, so the damage stays at one to three edits
        // and does not pile up until nothing can be read.
        QByteArray text = original;
        const int edits = 1 + int(random() % 3);
        for (int k = 0; k < edits; ++k) {
            // The size is read again for each edit, because an insertion or removal before it has
            // changed the length.
            const qsizetype at = qsizetype(random() % quint32(text.size()));
            const char c = alphabet[qsizetype(random() % quint32(alphabet.size()))];
            switch (random() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(at, c); break;
            default: text.remove(at, 1); break;
            }
        }
        const auto direct = HistoryFiles::decodeEventsDirectly(text);
        if (!direct) continue;
        ++directReads;
        // Counts edits that went through as other data, such as a changed digit in a count.
        // Without them the comparison below would only ever see the original entries.
        if (*direct != events) ++changedReads;
        const auto general = readGenerally(text);
        ASSERT_TRUE(general.has_value()) << text.constData();
        ASSERT_EQ(*direct, *general) << text.constData();
    }
    // The damage must leave enough files readable, some of them with changed entries, to show anything.
    EXPECT_GT(directReads, 1000);
    EXPECT_GT(changedReads, 500);
}

} // namespace
