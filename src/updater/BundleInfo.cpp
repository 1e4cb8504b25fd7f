#include "updater/BundleInfo.h"

#include "platform/RealPath.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::BundleInfo {

QString runningAppFolder() {
    const auto exe = realPath(QStringLiteral("/proc/self/exe"));
    return exe ? QFileInfo(*exe).absolutePath() : QString();
}

std::optional<QJsonObject> read(const QString& folder) {
    if (folder.isEmpty()) return std::nullopt;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kFileName);
    // O_NONBLOCK keeps a FIFO planted under the name from blocking the open; it is refused below.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read one byte past the limit so a file that grew after the check is still refused.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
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
