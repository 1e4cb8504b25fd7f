/*
 * Checks that an application folder holds its programs and reads values from its information file,
 * opening the file afresh on every lookup.
 */
#include "updater/BundleInfo.h"

#include "platform/ExecutableFolder.h"
#include "platform/SmallFile.h"

#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

namespace kv::BundleInfo {

QString runningAppFolder() { return executableFolder(); }

std::optional<QString> missingProgram(const QString& folder) {
    for (const QString& name : kPrograms) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        // lstat looks at a link itself, so a link to a good program fails the regular file test.
        // Only the owner's execute bit is examined, not whether this process may run the file.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) return name;
    }
    return std::nullopt;
}

std::optional<QJsonObject> read(const QString& folder) {
    // With an empty folder the path below would become "/Info.json", a file in the root directory.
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
    // toString() would turn a number or other type into an empty string, hiding the wrong type
    // from the caller.
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

} // namespace kv::BundleInfo
