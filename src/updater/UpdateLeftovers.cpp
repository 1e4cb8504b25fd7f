#include "updater/UpdateLeftovers.h"

#include "updater/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace kv::UpdateLeftovers {

namespace {

bool isUuidText(QStringView s) {
    if (s.size() != 36) return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

constexpr int kMaxDepth = 512;

// Removes everything inside the open folder `fd`, through descriptors only: a link is removed as a
// link, and nothing is ever opened through one.
bool removeContents(int fd, int depth) {
    if (depth > kMaxDepth) return false;
    const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(dir);
    bool ok = true;
    for (const std::string& n : names) {
        if (::unlinkat(fd, n.c_str(), 0) == 0 || errno == ENOENT) continue;
        if (errno != EISDIR) {
            ok = false;
            continue;
        }
        const UniqueFd child(::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ok = child && removeContents(child.get(), depth + 1) && ::unlinkat(fd, n.c_str(), AT_REMOVEDIR) == 0 && ok;
    }
    return ok;
}

} // namespace

bool isWorkFolderName(const QString& name) {
    return name.startsWith(kWorkPrefix) && isUuidText(QStringView(name).mid(kWorkPrefix.size()));
}

bool isStagedCopyName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".app"))
           && isWorkFolderName(name.mid(1, name.size() - 5));
}

UniqueFd holdFolder(const QString& path) {
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd && ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) fd.reset();
    return fd;
}

int sweep(const QString& folder, bool workFolders, bool stagedCopies) {
    if (folder.isEmpty()) return 0;
    const UniqueFd parent(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return 0;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        if (!((workFolders && isWorkFolderName(name)) || (stagedCopies && isStagedCopyName(name)))) continue;
        const QByteArray bytes = QFile::encodeName(name);
        const UniqueFd fd(::openat(parent.get(), bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // A running installation holds its folder: it is not stale.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (removeContents(fd.get(), 0) && ::unlinkat(parent.get(), bytes.constData(), AT_REMOVEDIR) == 0) ++removed;
    }
    return removed;
}

void sweepAtStart() {
    sweep(QDir::tempPath(), true, false);
    const QString app = BundleInfo::runningAppFolder();
    if (!app.isEmpty()) sweep(QFileInfo(app).absolutePath(), false, true);
}

} // namespace kv::UpdateLeftovers
