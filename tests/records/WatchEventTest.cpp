/*
 * Exercises WatchEvent, one history entry, and its JSON form, alone and in arrays. minimal() and
 * full() give the two extremes, an entry with nothing optional and one with each field set, and
 * the tests compare, alter or write and read these. withRequired() builds JSON text around the
 * required keys for the reading tests. Both sides share kId and the same start second, so an entry
 * read from text can be compared directly with minimal(). Reading is strict about types and names,
 * lenient about unknown keys, and an array is read as a whole or not at all.
 */
#include "records/WatchEvent.h"

#include <QJsonDocument>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace std::chrono;

namespace {

// Kept in upper case, the form the writer produces, since tests compare the written id with this
// text directly.
const QString kId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// A syntax error is recorded as a failure and yields an empty object, which then also fails to
// read as an entry; look at the first message.
QJsonObject parse(const QString& json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object();
}

Date at(long long secs, long long us = 0) { return Date(std::chrono::seconds(secs) + microseconds(us)); }

// Sets only the id and the start. The remaining fields keep their defaults, both required flags
// false and the optional fields absent, and the four-key test relies on those defaults.
WatchEvent minimal() {
    WatchEvent e;
    e.id = QUuid::fromString(kId);
    e.start = at(1741944413);
    return e;
}

// createdAt is a whole second, because an entry holding this record must come back equal after the
// trip through JSON.
CaptureFile capture() {
    CaptureFile f;
    f.kind = CaptureFile::Kind::screenshot;
    f.change = CaptureFile::Change::created;
    f.path = QStringLiteral("/home/ana/Desktop/Shot.png");
    f.createdAt = at(1741944413);
    f.fileType = QStringLiteral("public.png");
    f.byteCount = 1024;
    f.evidence = CaptureFile::kTagEvidence;
    return f;
}

// Every field present, whole-second dates.
WatchEvent full() {
    WatchEvent e = minimal();
    e.sensor = Sensor::camera;
    e.device = DeviceKind::screenshot;
    e.bundleID = QStringLiteral("com.example.Meet");
    e.appName = QStringLiteral("Meet");
    e.title = QStringLiteral("Screenshot saved");
    e.detail = QStringLiteral("Desktop/Shot.png");
    // 60 seconds after the start, so the written end is 09:27:53.
    e.end = at(1741944473);
    // The flags are set to true, away from their defaults, so that a field lost in writing or
    // reading shows up and the equality test can flip each of them to false.
    e.whileAway = true;
    e.firstTime = true;
    e.interrupted = true;
    e.captureFile = capture();
    return e;
}

QStringList sortedKeys(const QJsonObject& o) {
    QStringList k = o.keys();
    k.sort();
    return k;
}

// The four required keys with valid values, followed by `extra` (which may repeat none of them).
QString withRequired(const QString& extra) {
    // The comma is added only together with an extra part, since JSON allows none before the
    // closing brace. Passing both arguments in one arg() call replaces %1 and %2 in a single pass,
    // so a percent sequence inside the extra text is left alone.
    return QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false%2})")
        .arg(kId, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

} // namespace

TEST(WatchEvent, MinimalEntryWritesExactlyTheFourRequiredKeys) {
    const QJsonObject o = minimal().toJson();
    // Optional fields that are absent give no key at all, while the two flags are written even
    // when false, because reading requires them.
    EXPECT_EQ(sortedKeys(o), (QStringList{"firstTime", "id", "start", "whileAway"}));
    EXPECT_EQ(o.value("id"), QJsonValue(kId));
    EXPECT_EQ(o.value("start"), QJsonValue("2025-03-14T09:26:53Z"));
    EXPECT_EQ(o.value("whileAway"), QJsonValue(false));
    EXPECT_EQ(o.value("firstTime"), QJsonValue(false));
}

TEST(WatchEvent, FullEntryWritesEveryKeyAndRoundTripsThroughText) {
    const WatchEvent e = full();
    const QJsonObject o = e.toJson();
    // A new field needs its key here, a value in full() and a row in the equality test; otherwise
    // its loss in the file could go unnoticed.
    EXPECT_EQ(sortedKeys(o), (QStringList{"appName", "bundleID", "captureFile", "detail", "device", "end", "firstTime",
                                          "id", "interrupted", "sensor", "start", "title", "whileAway"}));
    EXPECT_EQ(o.value("sensor"), QJsonValue("camera"));
    EXPECT_EQ(o.value("device"), QJsonValue("screenshot"));
    EXPECT_EQ(o.value("end"), QJsonValue("2025-03-14T09:27:53Z"));
    EXPECT_EQ(o.value("interrupted"), QJsonValue(true));
    EXPECT_EQ(o.value("captureFile").toObject().value("createdAt"), QJsonValue("2025-03-14T09:26:53Z"));

    // Compact text is parsed again, so the comparison covers the bytes a file would hold and not
    // just the object in memory.
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    EXPECT_EQ(WatchEvent::fromJson(QJsonDocument::fromJson(text).object()), e) << text.constData();
}

TEST(WatchEvent, EqualityCoversEveryField) {
    const WatchEvent base = full();
    // Each function changes one field of a fresh copy. The steps of one microsecond show that
    // equality is finer than the file's whole seconds, and resetting an optional is tried apart
    // from changing its value because absent and present must differ too.
    const std::function<void(WatchEvent&)> changes[] = {
        [](WatchEvent& e) { e.id = QUuid::createUuid(); },
        [](WatchEvent& e) { e.sensor = Sensor::mic; },
        [](WatchEvent& e) { e.sensor.reset(); },
        [](WatchEvent& e) { e.device = DeviceKind::usb; },
        [](WatchEvent& e) { e.bundleID = QStringLiteral("com.example.meet"); },
        [](WatchEvent& e) { e.appName.reset(); },
        [](WatchEvent& e) { e.title = QString(); }, // present and empty differs from absent and from text
        [](WatchEvent& e) { e.detail.reset(); },
        [](WatchEvent& e) { e.start += microseconds(1); },
        [](WatchEvent& e) { e.end = *e.end + microseconds(1); },
        [](WatchEvent& e) { e.whileAway = false; },
        [](WatchEvent& e) { e.firstTime = false; },
        [](WatchEvent& e) { e.interrupted = false; },
        [](WatchEvent& e) { e.interrupted.reset(); },
        [](WatchEvent& e) { e.captureFile->byteCount += 1; },
        [](WatchEvent& e) { e.captureFile->previousPath = QString(); },
        [](WatchEvent& e) { e.captureFile.reset(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        WatchEvent changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }
    // Copies of an entry share the capture file's block until one is changed. Had a change to
    // captureFile above written into the shared block, base would have changed along with the
    // copy, and this comparison with a newly built entry would show it.
    EXPECT_EQ(full(), base);
}

TEST(WatchEvent, ReadingTable) {
    struct Case {
        QString json;
        bool ok;
    };
    const QString noId = QStringLiteral(R"({"start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false})");
    // The %1 sits inside the nested object, after its last key, so a row can add the missing
    // evidence or leave it out. This local name hides the capture() helper within the test.
    const QString capture = QStringLiteral(
        R"("captureFile":{"kind":"screenshot","change":"created","path":"/p.png","fileType":"public.png","byteCount":1%1})");
    // Null means absent for an optional key but fails for a required one. A wrong type or an
    // unknown name in an optional key fails the entry instead of being dropped. Sensor and device
    // names do not mix: "keyboard" is valid as a device and refused as a sensor, "mic" the other
    // way round. Flags must be real booleans, so 0, 1 and "true" are refused. A nested capture
    // record follows its own rules, and its failure fails the entry.
    const Case cases[] = {
        {withRequired(""), true},
        {withRequired(R"("note":"hello")"), true},
        {withRequired(R"("sensor":"mic","bundleID":"com.a","appName":"A","end":"2025-03-14T09:27:00Z")"), true},
        {withRequired(R"("sensor":null,"device":null,"bundleID":null,"appName":null,"title":null,"detail":null,)"
                      R"("end":null,"interrupted":null,"captureFile":null)"),
         true},
        {withRequired(R"("end":"2025-03-14T11:27:00+02:00")"), true},
        {withRequired(capture.arg(R"(,"evidence":"e")")), true},
        {withRequired(capture.arg(R"(,"evidence":"e","note":1)")), true},
        {withRequired(capture.arg("")), false}, // capture record without evidence
        {withRequired(R"("captureFile":"Shot.png")"), false},
        {withRequired(R"("captureFile":[])"), false},
        {withRequired(R"("sensor":"Mic")"), false},
        {withRequired(R"("sensor":"microphone")"), false},
        {withRequired(R"("sensor":"")"), false},
        {withRequired(R"("sensor":0)"), false},
        {withRequired(R"("device":"keyboard")"), true},
        {withRequired(R"("device":"Keyboard")"), false},
        {withRequired(R"("sensor":"keyboard")"), false},
        {withRequired(R"("device":"mic")"), false},
        {withRequired(R"("bundleID":5)"), false},
        {withRequired(R"("title":true)"), false},
        {withRequired(R"("detail":{})"), false},
        {withRequired(R"("end":"2025-03-14T09:27:00.250Z")"), false},
        {withRequired(R"("end":"")"), false},
        {withRequired(R"("end":1741944420)"), false},
        {withRequired(R"("interrupted":"true")"), false},
        {withRequired(R"("interrupted":1)"), false},
        {noId, false},
        {QStringLiteral(R"({"id":null,"start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false})"), false},
        {QStringLiteral(R"({"id":42,"start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false})"), false},
        {QStringLiteral(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","start":"2025-03-14T09:26:53Z",)"
                        R"("whileAway":false,"firstTime":false})"),
         true},
        {QStringLiteral(R"({"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","start":"2025-03-14T09:26:53Z",)"
                        R"("whileAway":false,"firstTime":false})"),
         false},
        {QStringLiteral(R"({"id":"not-a-uuid","start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":false})"),
         false},
        {QStringLiteral(R"({"id":"%1","whileAway":false,"firstTime":false})").arg(kId), false},
        {QStringLiteral(R"({"id":"%1","start":null,"whileAway":false,"firstTime":false})").arg(kId), false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53.5Z","whileAway":false,"firstTime":false})").arg(kId),
         false},
        {QStringLiteral(R"({"id":"%1","start":1741944413,"whileAway":false,"firstTime":false})").arg(kId), false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","firstTime":false})").arg(kId), false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","whileAway":0,"firstTime":false})").arg(kId),
         false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","whileAway":false})").arg(kId), false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":null})").arg(kId),
         false},
        {QStringLiteral(R"({"id":"%1","start":"2025-03-14T09:26:53Z","whileAway":false,"firstTime":"no"})").arg(kId),
         false},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, because the message must be empty exactly when reading
        // succeeds.
        QString error;
        const auto e = WatchEvent::fromJson(parse(c.json), &error);
        EXPECT_EQ(e.has_value(), c.ok) << c.json.toStdString() << " " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.ok) << c.json.toStdString();
    }
}

TEST(WatchEvent, NullAndUnknownKeysReadAsAbsentAndAreNotWrittenBack) {
    const auto e = WatchEvent::fromJson(parse(withRequired(R"("sensor":null,"note":"x","title":null)")));
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(e);
    // Equality with minimal() shows that null leaves no trace: a null title reads as absent and
    // not as an empty string, which would compare as different.
    EXPECT_EQ(*e, minimal());
    EXPECT_EQ(sortedKeys(e->toJson()), (QStringList{"firstTime", "id", "start", "whileAway"}));
}

TEST(WatchEvent, StoredFalseInterruptedStaysPresent) {
    const auto e = WatchEvent::fromJson(parse(withRequired(R"("interrupted":false)")));
    ASSERT_TRUE(e);
    // interrupted has three states, and a stored false is not the same as no value. Reading it
    // with a default of false, or writing it only when true, would merge two of them and break the
    // checks below.
    EXPECT_EQ(e->interrupted, std::optional<bool>(false));
    EXPECT_NE(*e, minimal());
    EXPECT_EQ(e->toJson().value("interrupted"), QJsonValue(false));
}

TEST(WatchEvent, FractionsOfASecondAreDroppedOnTheWayThroughTheFile) {
    WatchEvent e = full();
    // 0.75 s is dropped and not rounded up: the start reads back as 1741944413, not 1741944414.
    // The entry in memory therefore no longer equals its stored form.
    e.start = at(1741944413, 750'000);
    e.end = at(1741944473, 1);
    const auto back = WatchEvent::fromJson(e.toJson());
    ASSERT_TRUE(back);
    EXPECT_NE(*back, e);
    EXPECT_EQ(back->start, at(1741944413));
    EXPECT_EQ(back->end, at(1741944473));
}

TEST(WatchEvent, LowerCaseIdReadsAndIsWrittenUpperCase) {
    // Only the id in the text is lowered. Reading turns it into a QUuid, which keeps no letter
    // case, so writing gives upper case whatever the input was.
    const auto e = WatchEvent::fromJson(parse(withRequired("").replace(kId, kId.toLower())));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, QUuid::fromString(kId));
    EXPECT_EQ(e->toJson().value("id"), QJsonValue(kId));
}

TEST(WatchEvent, IsCaptureFileOnlyForTheTwoCaptureKinds) {
    WatchEvent e = minimal();
    // With no device set the answer must be false, so the absent case is tested before the loop
    // fills the field.
    EXPECT_FALSE(e.isCaptureFile());
    for (DeviceKind k : kAllDeviceKinds) {
        e.device = k;
        // Going through kAllDeviceKinds means a kind added to that list is expected to be no
        // capture file until this condition names it.
        EXPECT_EQ(e.isCaptureFile(), k == DeviceKind::screenshot || k == DeviceKind::screenRecordingFile)
            << toString(k).toStdString();
    }
}

TEST(WatchEvent, ArrayFailsWholeOnOneBadEntryAndSaysWhich) {
    QJsonArray a = WatchEvent::toJsonArray({minimal(), full()});
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(WatchEvent::fromJsonArray(a), (QList<WatchEvent>{minimal(), full()}));
    // An empty array is a success with an empty list, which callers must tell apart from the
    // missing value returned on failure.
    EXPECT_EQ(WatchEvent::fromJsonArray(QJsonArray()), QList<WatchEvent>());

    QJsonObject bad = full().toJson();
    // A valid device name but not a sensor name, so this one key spoils an otherwise good entry.
    bad.insert("sensor", "keyboard");
    a.append(bad);
    QString error;
    EXPECT_FALSE(WatchEvent::fromJsonArray(a, &error));
    // Entries are counted from zero: two good ones come first, so the bad one is entry 2. The good
    // ones are not returned, as the call gives no partial list.
    EXPECT_TRUE(error.startsWith("entry 2: \"sensor\"")) << error.toStdString();

    QJsonObject badCapture = full().toJson();
    // toObject() returns a copy, so the altered record has to be inserted again before the entry
    // carries it.
    QJsonObject cf = badCapture.value("captureFile").toObject();
    cf.insert("kind", "video");
    badCapture.insert("captureFile", cf);
    EXPECT_FALSE(WatchEvent::fromJsonArray({minimal().toJson(), badCapture}, &error));
    // The message leads from the outside in: the entry's index, then the key in the entry, and
    // further on the key inside the capture record. The string still held the previous failure's
    // text before this call, so the new prefix also shows that a failure replaces the old message.
    EXPECT_TRUE(error.startsWith("entry 1: \"captureFile\"")) << error.toStdString();
    EXPECT_TRUE(error.contains("\"kind\"")) << error.toStdString();

    // The number becomes a JSON value in the array. An element that is not an object has no key to
    // name, so the message holds just the index and the reason.
    EXPECT_FALSE(WatchEvent::fromJsonArray({minimal().toJson(), 3}, &error));
    EXPECT_EQ(error, QStringLiteral("entry 1: not an object"));
}
