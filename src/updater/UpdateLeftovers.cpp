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

// Opens the folder `name` in the open folder `parent` to remove what it holds: never through a link,
// and, when it is the effective user's and not open to its owner (a read-only folder inside an
// application, say), opened up to its owner first, since nothing in it could be removed otherwise.
// Only the folder that was opened is changed; what it holds stays as it is.
UniqueFd openToEmpty(int parent, const char* name) {
    const UniqueFd found(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!found || ::fstat(found.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid()) {
        // The descriptor's own name in /proc leads to the folder opened above, whatever the path holds now.
        const std::string self = "/proc/self/fd/" + std::to_string(found.get());
        ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRWXU);
    }
    return UniqueFd(::openat(found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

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
        const UniqueFd child = openToEmpty(fd, n.c_str());
        ok = child && removeContents(child.get(), depth + 1) && ::unlinkat(fd, n.c_str(), AT_REMOVEDIR) == 0 && ok;
    }
    return ok;
}

// Removes the folder `name` in the open folder `parent` with everything in it, when it is a folder (not
// a link) of the effective user that nobody holds (a running installation holds its own).
bool removeOwnFolder(int parent, const QByteArray& name) {
    const UniqueFd fd = openToEmpty(parent, name.constData());
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return removeContents(fd.get(), 0) && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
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
        if (removeOwnFolder(parent.get(), QFile::encodeName(name))) ++removed;
    }
    return removed;
}

std::optional<qint64> swapLeftoverPid(const QString& name, const QString& app) {
    for (const QLatin1String kind : {QLatin1String(".update-backup."), QLatin1String(".update-started.")}) {
        const QString prefix = app + kind;
        if (app.isEmpty() || !name.startsWith(prefix)) continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 9 || digits.front() == QLatin1Char('0')) return std::nullopt;
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        return digits.toLongLong();
    }
    return std::nullopt;
}

bool isLiveSwapScript(qint64 pid, const QString& app) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return false;
    // bash -c <script> kestravine-updater <pid> <staged> <target> [limits]
    const QList<QByteArray> args = file.readAll().split('\0');
    return args.size() >= 7 && args[1] == "-c" && args[3] == "kestravine-updater" && args[6] == QFile::encodeName(app);
}

int sweepSwapLeftovers(const QString& app) {
    if (app.isEmpty() || BundleInfo::missingProgram(app)) return 0;
    const QFileInfo info(app);
    const UniqueFd parent(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return 0;
    const QStringList names =
        QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        const auto pid = swapLeftoverPid(name, info.fileName());
        if (!pid || isLiveSwapScript(*pid, info.absoluteFilePath())) continue;
        const QByteArray bytes = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(parent.get(), bytes.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) continue;
        // A mark is a plain file; a backup a whole application folder.
        if (S_ISREG(st.st_mode) ? ::unlinkat(parent.get(), bytes.constData(), 0) == 0 : removeOwnFolder(parent.get(), bytes))
            ++removed;
    }
    return removed;
}

void sweepAtStart() {
    sweep(QDir::tempPath(), true, false);
    const QString app = BundleInfo::runningAppFolder();
    if (app.isEmpty()) return;
    sweep(QFileInfo(app).absolutePath(), false, true);
    sweepSwapLeftovers(app);
}

} // namespace kv::UpdateLeftovers
