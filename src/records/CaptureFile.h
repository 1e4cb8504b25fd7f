#pragma once
// One file the capture monitor judged to be a saved screenshot or a possible screen recording,
// with what just happened to it. Stored whole inside a history entry, so its JSON form is a
// stored format: keys are the field names; absent optional fields are left out.
#include "platform/Date.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

namespace json {
class FlatObject;
}

struct CaptureFile {
    enum class Kind { screenshot, recording };
    enum class Change { created, modified, renamed, deleted };

    // Why a file counts as a capture.
    static inline const QString kTagEvidence = QStringLiteral("macOS screen capture tag");
    static inline const QString kNameEvidence = QStringLiteral("Filename and video type");
    static inline const QString kScreenshotNameEvidence = QStringLiteral("Filename and image type");

    Kind kind = Kind::screenshot;
    Change change = Change::created;
    QString path;
    std::optional<QString> previousPath; // set only for a rename paired with a known file
    std::optional<Date> createdAt;
    std::optional<Date> modifiedAt;
    QString fileType;
    qint64 byteCount = 0;
    QString evidence;

    bool operator==(const CaptureFile&) const = default;

    // "Screenshot saved", "Possible screen recording deleted", ...
    QString title() const;
    // The evidence as a view shows it: the tag in this platform's words, the file-name evidence as stored.
    QString shownEvidence() const;

    // The type identifier of a file extension from a fixed table of the image and movie types;
    // any other extension (also the empty one) stands for itself, lower-cased.
    static QString fileTypeFor(QStringView extension);

    // Dates in the history file's form. Decoding gives no value on a missing required key, a
    // value of the wrong type or a kind or change outside its cases; *error then says which key.
    QJsonObject toJson() const;
    static std::optional<CaptureFile> fromJson(const QJsonObject& o, QString* error = nullptr);
    // The same rules over a record of the direct history reader (records/FlatJson.h).
    static std::optional<CaptureFile> fromJson(const json::FlatObject& o, QString* error = nullptr);
};

QString toString(CaptureFile::Kind k);
std::optional<CaptureFile::Kind> captureKindFromString(QStringView s);
QString toString(CaptureFile::Change c);
std::optional<CaptureFile::Change> captureChangeFromString(QStringView s);

} // namespace kv
