/*
 * Exercises the CaptureFile record: its titles, the names of its kind and change cases, the type
 * derived from an extension, the type text shown in a view, and its JSON form. Several tests start
 * from shot(), change a few fields and pass the record through toJson and fromJson, either
 * directly or by way of JSON text. Reading gives an optional and, on failure, fills an error
 * string, so the tables check both together. The file form holds whole seconds, which is why the
 * round trips that expect equality use dates without a fraction.
 */
#include "records/CaptureFile.h"
#include "records/FileTypeName.h"

#include <QJsonDocument>
#include <QMimeDatabase>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kv;
using namespace std::chrono;
using Kind = CaptureFile::Kind;
using Change = CaptureFile::Change;

namespace {

// A malformed literal records a failure here but does not stop the test. The object is then empty,
// so the checks that follow may fail as well; the first message is the one to read.
QJsonObject parse(const char* json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// Seconds count from 1970 in UTC, so at(1741944413) is 2025-03-14T09:26:53Z, the instant the JSON
// texts below spell out. The microseconds are there for tests that need a part of a second.
Date at(long long secs, long long us = 0) { return Date(std::chrono::seconds(secs) + microseconds(us)); }

// Sets the required fields and leaves previousPath, createdAt and modifiedAt absent. The six-key
// test depends on that: giving one of them a value here would add a key to its output.
CaptureFile shot() {
    CaptureFile f;
    f.kind = Kind::screenshot;
    f.change = Change::created;
    f.path = QStringLiteral("/Users/ana/Desktop/Screenshot 2025-03-14 at 09.26.53.png");
    f.fileType = QStringLiteral("public.png");
    f.byteCount = 48213;
    f.evidence = CaptureFile::kTagEvidence;
    return f;
}

// Sorting makes the key comparisons independent of the order in which the object lists its keys.
QStringList sortedKeys(const QJsonObject& o) {
    QStringList k = o.keys();
    k.sort();
    return k;
}

} // namespace

TEST(CaptureFile, TitleIsKindWordThenChangeWord) {
    struct Case {
        Kind kind;
        Change change;
        const char* title;
    };
    // The change word is not the case name throughout: created reads "saved" in a title but
    // "created" in the file. Each kind is paired with each change, so a new case in either enum
    // needs rows here.
    const Case cases[] = {
        {Kind::screenshot, Change::created, "Screenshot saved"},
        {Kind::screenshot, Change::modified, "Screenshot modified"},
        {Kind::screenshot, Change::renamed, "Screenshot renamed"},
        {Kind::screenshot, Change::deleted, "Screenshot deleted"},
        {Kind::recording, Change::created, "Possible screen recording saved"},
        {Kind::recording, Change::modified, "Possible screen recording modified"},
        {Kind::recording, Change::renamed, "Possible screen recording renamed"},
        {Kind::recording, Change::deleted, "Possible screen recording deleted"},
    };
    for (const Case& c : cases) {
        CaptureFile f;
        f.kind = c.kind;
        f.change = c.change;
        EXPECT_EQ(f.title(), QString::fromLatin1(c.title));
    }
}

TEST(CaptureFile, CaseNamesReadBackExactly) {
    for (Kind k : {Kind::screenshot, Kind::recording}) EXPECT_EQ(captureKindFromString(toString(k)), k);
    for (Change c : {Change::created, Change::modified, Change::renamed, Change::deleted})
        EXPECT_EQ(captureChangeFromString(toString(c)), c);
    EXPECT_EQ(toString(Kind::recording), QStringLiteral("recording"));
    EXPECT_EQ(toString(Change::deleted), QStringLiteral("deleted"));
    // Matching is exact. Another letter case, a trailing blank, the empty string and the title's
    // word "saved" are refused instead of being mapped to the nearest case.
    for (const char* bad : {"video", "Screenshot", "screenshot ", ""})
        EXPECT_FALSE(captureKindFromString(QString::fromLatin1(bad))) << bad;
    for (const char* bad : {"saved", "Created", "moved", ""})
        EXPECT_FALSE(captureChangeFromString(QString::fromLatin1(bad))) << bad;
}

TEST(CaptureFile, FileTypeFromTheExtensionTableOrTheExtensionItself) {
    struct Case {
        const char* ext;
        const char* type;
    };
    // Lookup ignores letter case, and an extension outside the table comes back in lower case, so
    // "TXT" gives "txt". Nothing is trimmed and no prefix is matched: "png " and "pngx" miss the
    // table and return as they are.
    const Case cases[] = {
        {"png", "public.png"}, {"jpg", "public.jpeg"}, {"jpeg", "public.jpeg"}, {"heic", "public.heic"},
        {"heif", "public.heif"}, {"tiff", "public.tiff"}, {"tif", "public.tiff"}, {"pdf", "com.adobe.pdf"},
        {"gif", "com.compuserve.gif"}, {"webp", "org.webmproject.webp"}, {"bmp", "com.microsoft.bmp"},
        {"mov", "com.apple.quicktime-movie"}, {"mp4", "public.mpeg-4"}, {"m4v", "com.apple.m4v-video"},
        {"webm", "org.webmproject.webm"}, {"mkv", "org.matroska.mkv"}, {"avi", "public.avi"},
        {"PNG", "public.png"}, {"Mov", "com.apple.quicktime-movie"},
        {"", ""}, {"txt", "txt"}, {"TXT", "txt"}, {"png ", "png "}, {"pngx", "pngx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureFile::fileTypeFor(QString::fromLatin1(c.ext)), QString::fromLatin1(c.type)) << c.ext;
}

// A view names the type as this desktop does; the stored identifier stays as it is.
TEST(CaptureFile, ShownFileTypeIsTheDesktopsNameOfTheType) {
    // Expected names come from the same MIME database at run time, because the descriptions vary
    // with the desktop's language and installed data. Fixed strings here would tie the test to one
    // machine.
    const QMimeDatabase db;
    struct Case {
        const char* stored;
        const char* path;
        const char* mime; // the type shown, or nothing when the stored text is shown
    };
    // The order of preference shows in the rows: a known identifier wins even over a contradicting
    // path, then the path's extension is tried, and the stored text is shown when neither is
    // known.
    const Case cases[] = {
        {"public.png", "/home/u/Shot", "image/png"}, // the identifier decides, not the path
        {"public.jpeg", "/home/u/a.png", "image/jpeg"},
        {"com.apple.quicktime-movie", "/home/u/a.mov", "video/quicktime"},
        {"org.webmproject.webm", "/home/u/a.webm", "video/webm"},
        {"org.matroska.mkv", "/home/u/a.mkv", "video/x-matroska"},
        {"public.tiff", "/home/u/a.tif", "image/tiff"},
        {"public.unheard-of", "/home/u/Screenshot.webp", "image/webp"}, // an identifier from elsewhere: the path
        {"svg", "/home/u/a.svg", "image/svg+xml"},                      // an extension outside the table
        {"zzq", "/home/u/a.zzq", nullptr},
        {"", "/home/u/Screenshot", nullptr},
    };
    for (const Case& c : cases) {
        CaptureFile f = shot();
        f.fileType = QString::fromLatin1(c.stored);
        f.path = QString::fromLatin1(c.path);
        const QString expected = c.mime ? db.mimeTypeForName(QString::fromLatin1(c.mime)).comment() : f.fileType;
        // A type missing from the local MIME database has an empty comment. Failing here tells
        // that setup problem apart from a wrong answer, and keeps two empty strings from passing
        // as a match.
        EXPECT_FALSE(c.mime && expected.isEmpty()) << c.mime;
        EXPECT_EQ(shownFileType(f), expected) << c.stored;
        // The file must still carry the stored identifier, not the localized name.
        EXPECT_EQ(f.toJson().value("fileType").toString(), f.fileType);
    }
}

TEST(CaptureFile, MinimalRecordWritesExactlySixKeysAndReadsBackEqual) {
    const CaptureFile f = shot();
    const QJsonObject o = f.toJson();
    // An absent optional field leaves its key out altogether; it is not written as null.
    EXPECT_EQ(sortedKeys(o), (QStringList{"byteCount", "change", "evidence", "fileType", "kind", "path"}));
    EXPECT_EQ(o.value("kind"), QJsonValue("screenshot"));
    EXPECT_EQ(o.value("change"), QJsonValue("created"));
    EXPECT_EQ(o.value("byteCount"), QJsonValue(48213));
    EXPECT_EQ(o.value("evidence"), QJsonValue("macOS screen capture tag"));
    EXPECT_EQ(CaptureFile::fromJson(o), f);
}

TEST(CaptureFile, FullRecordRoundTripsThroughText) {
    CaptureFile f = shot();
    f.kind = Kind::recording;
    f.change = Change::renamed;
    f.previousPath = QStringLiteral("/Users/ana/Desktop/.Screen Recording.mov");
    f.createdAt = at(1741944413);
    f.modifiedAt = at(1741944420);
    f.fileType = QStringLiteral("com.apple.quicktime-movie");
    // 2^53 + 1 is 9007199254740993, which a double would round to 9007199254740992. The comparison
    // at the end therefore fails if the count passes through floating point while being written or
    // read.
    f.byteCount = (qint64(1) << 53) + 1; // above the doubles' exact range
    f.evidence = CaptureFile::kNameEvidence;

    const QJsonObject o = f.toJson();
    EXPECT_EQ(o.value("createdAt"), QJsonValue("2025-03-14T09:26:53Z"));
    EXPECT_EQ(o.value("previousPath"), QJsonValue(*f.previousPath));
    // Going through bytes also covers what the JSON writer and parser do to the values, above all
    // the large integer, which handing over the object in memory would not show.
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    EXPECT_EQ(CaptureFile::fromJson(QJsonDocument::fromJson(text).object()), f) << text.constData();
}

TEST(CaptureFile, SubSecondDatesDoNotSurviveTheFile) {
    CaptureFile f = shot();
    // The 400'000 microseconds are dropped in writing, so the record read back differs from the
    // original by 0.4 s in this one field. Code that compares a stored record with one in memory
    // has to allow for this.
    f.createdAt = at(1741944413, 400'000);
    const auto back = CaptureFile::fromJson(f.toJson());
    ASSERT_TRUE(back);
    EXPECT_NE(*back, f);
    EXPECT_EQ(back->createdAt, at(1741944413));
}

TEST(CaptureFile, ReadingTable) {
    // Everything required, so each case changes one thing.
#define BASE R"("kind":"screenshot","change":"created","path":"/p/a.png","fileType":"public.png","evidence":"e")"
    struct Case {
        const char* json;
        bool ok;
    };
    // BASE holds five of the six required keys without braces and leaves out byteCount, so each
    // row closes the object itself. A count is judged by value and not by spelling: 12.0 is
    // accepted and 12.5 is not. 9223372036854775808 is 2^63, one more than a signed 64-bit integer
    // can hold. Null counts as absent for an optional key but fails for a required one, and an
    // optional key with the wrong type fails the whole record.
    const Case cases[] = {
        {"{" BASE R"(,"byteCount":12})", true},
        {"{" BASE R"(,"byteCount":12,"note":"x"})", true}, // unknown key ignored
        {"{" BASE R"(,"byteCount":12.0})", true},
        {"{" BASE R"(,"byteCount":-1})", true},
        {"{" BASE R"(,"byteCount":0,"previousPath":null,"createdAt":null,"modifiedAt":null})", true},
        {"{" BASE R"(,"byteCount":0,"createdAt":"2025-03-14T11:26:53+02:00"})", true},
        {"{" BASE R"(})", false}, // no byteCount
        {"{" BASE R"(,"byteCount":null})", false},
        {"{" BASE R"(,"byteCount":"12"})", false},
        {"{" BASE R"(,"byteCount":12.5})", false},
        {"{" BASE R"(,"byteCount":1e30})", false},
        {"{" BASE R"(,"byteCount":-1e30})", false},
        {"{" BASE R"(,"byteCount":9223372036854775808})", false},
        {"{" BASE R"(,"byteCount":true})", false},
        {"{" BASE R"(,"byteCount":0,"previousPath":3})", false},
        {"{" BASE R"(,"byteCount":0,"createdAt":"2025-03-14T09:26:53.5Z"})", false},
        {"{" BASE R"(,"byteCount":0,"modifiedAt":1741944413})", false},
        {R"({"kind":"video","change":"created","path":"/p","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"Screenshot","change":"created","path":"/p","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"recording","change":"saved","path":"/p","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"change":"created","path":"/p","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"screenshot","path":"/p","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"screenshot","change":"created","fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"screenshot","change":"created","path":"/p","evidence":"e","byteCount":0})", false},
        {R"({"kind":"screenshot","change":"created","path":"/p","fileType":"t","byteCount":0})", false},
        {R"({"kind":"screenshot","change":"created","path":null,"fileType":"t","evidence":"e","byteCount":0})", false},
        {R"({"kind":"screenshot","change":"created","path":["/p"],"fileType":"t","evidence":"e","byteCount":0})", false},
    };
#undef BASE
    for (const Case& c : cases) {
        // The string is new for each case, since the check below wants it empty after a success
        // and filled after a failure. Sharing one would let an earlier message leak into a later
        // case.
        QString error;
        const auto f = CaptureFile::fromJson(parse(c.json), &error);
        EXPECT_EQ(f.has_value(), c.ok) << c.json << " " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.ok) << c.json;
    }
}

TEST(CaptureFile, ReadValuesAndFailureNamesTheKey) {
    const auto f = CaptureFile::fromJson(parse(
        R"({"kind":"recording","change":"modified","path":"/a/b.mov","fileType":"x","evidence":"e","byteCount":12.0,
            "createdAt":"2025-03-14T11:26:53+02:00","note":1})"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, Kind::recording);
    EXPECT_EQ(f->change, Change::modified);
    EXPECT_EQ(f->byteCount, 12);
    // 11:26:53 at +02:00 is 09:26:53 in UTC, which is second 1741944413. The offset itself is not
    // kept.
    EXPECT_EQ(f->createdAt, at(1741944413));
    EXPECT_FALSE(f->modifiedAt);
    // Unknown keys are skipped on reading and have no place in the record, so reading a file and
    // writing it again loses them.
    EXPECT_EQ(sortedKeys(f->toJson()).contains("note"), false);

    QString error;
    // This object also lacks the other required keys, yet the message has to mention the key whose
    // value is wrong.
    EXPECT_FALSE(CaptureFile::fromJson(parse(R"({"kind":"video"})"), &error));
    EXPECT_TRUE(error.contains("\"kind\"")) << error.toStdString();
}
