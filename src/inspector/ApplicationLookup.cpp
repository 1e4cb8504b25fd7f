#include "inspector/ApplicationLookup.h"

#include "core/AppInfo.h"
#include "platform/linux/DesktopEntry.h"

#include <QFile>

#include <sys/stat.h>

namespace kv {

namespace {

// The time of the last change to `path` (its entries, for a folder) in nanoseconds, or -1.
std::int64_t changeTime(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    const auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return std::max(ns(status.st_mtim), ns(status.st_ctim));
}

} // namespace

ApplicationLookup::ApplicationLookup(QString identifier) : identifier_(std::move(identifier)) {}

std::vector<std::int64_t> ApplicationLookup::stamps() const {
    std::vector<std::int64_t> out;
    for (const QString& folder : applicationFolders()) out.push_back(changeTime(folder));
    out.push_back(location_ ? changeTime(*location_) : -1);
    return out;
}

std::optional<QString> ApplicationLookup::location() {
    std::vector<std::int64_t> now = stamps();
    if (stamps_ && *stamps_ == now) return location_;
    ++walks_;
    const std::optional<QUrl> url = AppInfo::url(identifier_);
    location_ = url && url->isLocalFile() ? std::optional<QString>(url->toLocalFile()) : std::nullopt;
    // The folders as they were before the walk, so a change during it is seen next time.
    now.back() = location_ ? changeTime(*location_) : -1;
    stamps_ = std::move(now);
    return location_;
}

} // namespace kv
