#pragma once
// The application folder's "Info.json": the identifier and version the build wrote beside the executable.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

namespace BundleInfo {

inline constexpr qint64 kMaxBytes = 64 * 1024;
inline const QString kFileName = QStringLiteral("Info.json");
inline const QString kIdentifierKey = QStringLiteral("CFBundleIdentifier");
inline const QString kVersionKey = QStringLiteral("CFBundleShortVersionString");
// The programs the application folder carries beside Info.json: the application and its sensor tool.
inline const QString kExecutableName = QStringLiteral("kestravine");
inline const QStringList kPrograms = {kExecutableName, QStringLiteral(KV_LOG_TOOL)};

// The folder holding the running executable (links resolved); empty when it cannot be found.
QString runningAppFolder();

// The first of kPrograms that `folder` lacks as a regular, executable file (a link does not count);
// nothing when all are there.
std::optional<QString> missingProgram(const QString& folder);

// The JSON object in `folder`/Info.json: a regular file (a link is not followed) of at most 64 KiB.
// Nothing when the file is missing, unreadable, too large or not a JSON object.
std::optional<QJsonObject> read(const QString& folder);

// The string under `key` of `folder`/Info.json; nothing when the file or the key is unusable or the
// value is not a string.
std::optional<QString> string(const QString& folder, const QString& key);

} // namespace BundleInfo

} // namespace kv
