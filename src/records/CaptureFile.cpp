/*
 * Turns a capture record into its stored JSON, back again, and into the words a view shows.
 * Writing and reading share the key constants and the case names from toString, so a spelling
 * changed there changes the stored format in both directions. Both fromJson overloads run through
 * one template, which holds a QJsonObject and a record of the direct reader to the same rules. The
 * extension table also works both ways: fileTypeFor goes from extension to identifier,
 * shownFileType from identifier back to extension.
 */
#include "records/CaptureFile.h"

#include "platform/PlatformWords.h"
#include "records/HistoryDate.h"
#include "records/EnumNames.h"
#include "records/FileTypeName.h"
#include "records/FlatJson.h"
#include "records/JsonFields.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <array>
#include <utility>

namespace kv {

namespace {

// The values that reading tries in turn. An enumerator missing from this list or the next could
// still be written by toString, but the record holding it could not be read back.
constexpr std::array kKinds{CaptureFile::Kind::screenshot, CaptureFile::Kind::recording};
constexpr std::array kChanges{CaptureFile::Change::created, CaptureFile::Change::modified,
                              CaptureFile::Change::renamed, CaptureFile::Change::deleted};

// Extension (lower-case) -> type identifier, for the images and movies the capture rules know.
constexpr std::pair<std::u16string_view, std::u16string_view> kFileTypes[] = {
    {u"png", u"public.png"},
    {u"jpg", u"public.jpeg"},
    {u"jpeg", u"public.jpeg"},
    {u"heic", u"public.heic"},
    {u"heif", u"public.heif"},
    {u"tiff", u"public.tiff"},
    {u"tif", u"public.tiff"},
    {u"pdf", u"com.adobe.pdf"},
    {u"gif", u"com.compuserve.gif"},
    {u"webp", u"org.webmproject.webp"},
    {u"bmp", u"com.microsoft.bmp"},
    {u"mov", u"com.apple.quicktime-movie"},
    {u"mp4", u"public.mpeg-4"},
    {u"m4v", u"com.apple.m4v-video"},
    {u"webm", u"org.webmproject.webm"},
    {u"mkv", u"org.matroska.mkv"},
    {u"avi", u"public.avi"},
};

namespace keys {
// writeCaptureFile in EventText.cpp spells these same names as literals, so a name changed here
// has to change there too.
constexpr QLatin1StringView kind("kind"), change("change"), path("path"), previousPath("previousPath"),
    createdAt("createdAt"), modifiedAt("modifiedAt"), fileType("fileType"), byteCount("byteCount"),
    evidence("evidence");
} // namespace keys

} // namespace

QString toString(CaptureFile::Kind k) {
    switch (k) {
    case CaptureFile::Kind::screenshot: return QStringLiteral("screenshot");
    case CaptureFile::Kind::recording: return QStringLiteral("recording");
    }
    // Reached only by a value outside the enumerators; the empty text matches no kind when read
    // back.
    return {};
}

std::optional<CaptureFile::Kind> captureKindFromString(QStringView s) { return enumFromName(kKinds, s); }

QString toString(CaptureFile::Change c) {
    switch (c) {
    case CaptureFile::Change::created: return QStringLiteral("created");
    case CaptureFile::Change::modified: return QStringLiteral("modified");
    case CaptureFile::Change::renamed: return QStringLiteral("renamed");
    case CaptureFile::Change::deleted: return QStringLiteral("deleted");
    }
    return {};
}

std::optional<CaptureFile::Change> captureChangeFromString(QStringView s) { return enumFromName(kChanges, s); }

// The comparison is with the stored text, so the field has to keep kTagEvidence itself and never
// the platform's wording.
QString CaptureFile::shownEvidence() const {
    return evidence == kTagEvidence ? PlatformWords::tagEvidence() : evidence;
}

QString CaptureFile::title() const {
    const QString kindWord =
        kind == Kind::recording ? QStringLiteral("Possible screen recording") : QStringLiteral("Screenshot");
    // Words for display only: a created file reads "saved" here while its stored name stays
    // "created", so toString cannot stand in for this switch.
    QString changeWord;
    switch (change) {
    case Change::created: changeWord = QStringLiteral("saved"); break;
    case Change::modified: changeWord = QStringLiteral("modified"); break;
    case Change::renamed: changeWord = QStringLiteral("renamed"); break;
    case Change::deleted: changeWord = QStringLiteral("deleted"); break;
    }
    return kindWord + u' ' + changeWord;
}

QString CaptureFile::fileTypeFor(QStringView extension) {
    const QString lower = extension.toString().toLower();
    // A view into `lower`, which therefore has to outlive the search.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
    // The whole extension must match, without its dot: "JPG" becomes "jpg" and gives
    // "public.jpeg", while ".jpg" finds nothing and comes back as it is.
    for (const auto& [ext, type] : kFileTypes)
        if (ext == key) return QString::fromUtf16(type.data(), qsizetype(type.size()));
    return lower;
}

QString shownFileType(const CaptureFile& file) {
    QString extension;
    for (const auto& [ext, type] : kFileTypes) {
        // Several extensions can share an identifier and the first row wins, so "public.jpeg"
        // leads to "jpg" and "public.tiff" to "tiff".
        if (QStringView(file.fileType) == QStringView(type.data(), qsizetype(type.size()))) {
            extension = QString::fromUtf16(ext.data(), qsizetype(ext.size()));
            break;
        }
    }
    static const QMimeDatabase db;
    // From the most to the least direct source. The stored type is tried as an extension as well,
    // because fileTypeFor stores the bare extension when its table has no row for it.
    for (const QString& candidate : {extension, file.fileType, QFileInfo(file.path).suffix()}) {
        if (candidate.isEmpty()) continue;
        // Only the made-up name is matched, never any content, so this also works for a capture
        // that has been deleted or moved.
        const QMimeType mime = db.mimeTypeForFile(QStringLiteral("file.") + candidate, QMimeDatabase::MatchExtension);
        // The default type is the database's answer for an unknown name, so it counts as no match
        // and the next candidate gets its turn.
        if (mime.isValid() && !mime.isDefault()) return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    return file.fileType;
}

QJsonObject CaptureFile::toJson() const {
    QJsonObject o;
    o.insert(keys::kind, toString(kind));
    o.insert(keys::change, toString(change));
    o.insert(keys::path, path);
    if (previousPath) o.insert(keys::previousPath, *previousPath);
    // The date text holds whole seconds, so a record with a finer time does not compare equal to
    // itself after a round trip.
    if (createdAt) o.insert(keys::createdAt, HistoryDate::format(*createdAt));
    if (modifiedAt) o.insert(keys::modifiedAt, HistoryDate::format(*modifiedAt));
    o.insert(keys::fileType, fileType);
    o.insert(keys::byteCount, byteCount);
    o.insert(keys::evidence, evidence);
    return o;
}

namespace {

template <typename Object>
std::optional<CaptureFile> readCaptureFile(const Object& o, QString* error) {
    using namespace json;
    CaptureFile f;
    RecordReader r(o);
    // The chain stops at the first key that fails, so the error concerns that key and the later
    // fields are never read. The type and evidence texts, which repeat across many records, are
    // read as shared strings; paths are read as plain ones.
    const bool ok = r.required(keys::kind, f.kind, asName<captureKindFromString>, error) &&
                    r.required(keys::change, f.change, asName<captureChangeFromString>, error) &&
                    r.required(keys::path, f.path, asString, error) &&
                    r.required(keys::fileType, f.fileType, asSharedString, error) &&
                    r.required(keys::byteCount, f.byteCount, asInt64, error) &&
                    r.required(keys::evidence, f.evidence, asSharedString, error) &&
                    r.optional(keys::createdAt, f.createdAt, asDate, error) &&
                    r.optional(keys::modifiedAt, f.modifiedAt, asDate, error) &&
                    r.optional(keys::previousPath, f.previousPath, asString, error);
    // The partly filled record is dropped whole, so a caller never sees some fields read and
    // others still at their defaults.
    if (!ok) return std::nullopt;
    return f;
}

} // namespace

std::optional<CaptureFile> CaptureFile::fromJson(const QJsonObject& o, QString* error) {
    return readCaptureFile(o, error);
}

std::optional<CaptureFile> CaptureFile::fromJson(const json::FlatObject& o, QString* error) {
    return readCaptureFile(o, error);
}

} // namespace kv
