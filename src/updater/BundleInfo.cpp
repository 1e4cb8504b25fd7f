#include "updater/BundleInfo.h"

#include "platform/RealPath.h"
#include "platform/SmallFile.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace kv::BundleInfo {

QString runningAppFolder() {
    const auto exe = realPath(QStringLiteral("/proc/self/exe"));
    return exe ? QFileInfo(*exe).absolutePath() : QString();
}

std::optional<QJsonObject> read(const QString& folder) {
    if (folder.isEmpty()) return std::nullopt;
    const auto bytes = readSmallRegularFile(folder + QLatin1Char('/') + kFileName, kMaxBytes, false);
    if (!bytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

std::optional<QString> string(const QString& folder, const QString& key) {
    const auto info = read(folder);
    if (!info) return std::nullopt;
    const QJsonValue v = info->value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

} // namespace kv::BundleInfo
