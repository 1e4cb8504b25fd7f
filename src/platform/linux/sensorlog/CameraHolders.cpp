#include "platform/linux/sensorlog/CameraHolders.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kv {

namespace {

bool isVideoNode(const char* name) { return std::strncmp(name, "video", 5) == 0; }

// The pipewire and wireplumber daemons hold cameras for their clients: they are not apps.
bool isMediaServer(const QString& procDir) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(procDir + QStringLiteral("/exe")).constData(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = 0;
    const char* base = std::strrchr(buf, '/');
    base = base ? base + 1 : buf;
    return std::strcmp(base, "pipewire") == 0 || std::strcmp(base, "wireplumber") == 0;
}

} // namespace

CameraHolders::CameraHolders(QString deviceFolder, QString procRoot, Scheduler& scheduler)
    : folder_(QDir(deviceFolder).absolutePath()), procRoot_(std::move(procRoot)), scheduler_(scheduler),
      rescan_(&scheduler) {}

CameraHolders::~CameraHolders() {
    delete notifier_;
    if (inotify_ >= 0) ::close(inotify_);
}

void CameraHolders::start() {
    if (inotify_ < 0) {
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ >= 0) {
            inotify_add_watch(inotify_, QFile::encodeName(folder_).constData(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
            notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read);
            QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readEvents(); });
            watchNodes();
        }
        rescan_.reset(scheduler_.every(kRescan, [this] { scan(); }, nullptr, Micros(200'000)));
    }
    scan();
}

QStringList CameraHolders::devices() const {
    QStringList out;
    DIR* d = ::opendir(QFile::encodeName(folder_).constData());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        if (isVideoNode(e->d_name)) out << folder_ + QLatin1Char('/') + QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    out.sort();
    return out;
}

void CameraHolders::watchNodes() {
    for (const QString& node : devices()) {
        const int wd = inotify_add_watch(inotify_, QFile::encodeName(node).constData(), IN_OPEN | IN_CLOSE);
        if (wd >= 0) nodeWatches_.insert(wd, node);
    }
}

void CameraHolders::readEvents() {
    alignas(inotify_event) char buf[4096];
    bool nodesChanged = false;
    for (;;) {
        const ssize_t n = ::read(inotify_, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            if (ev->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) nodesChanged = true;
            if (ev->mask & IN_IGNORED) nodeWatches_.remove(ev->wd);
            at += static_cast<ssize_t>(sizeof(inotify_event)) + ev->len;
        }
    }
    // A watch added twice on the same node returns the same descriptor, so re-adding is harmless.
    if (nodesChanged) watchNodes();
    scan();
}

std::set<pid_t> CameraHolders::holders(const QString& procRoot, const QStringList& devices) {
    std::set<pid_t> out;
    if (devices.isEmpty()) return out;
    std::set<std::string> wanted;
    for (const QString& d : devices) wanted.insert(QFile::encodeName(d).toStdString());
    const std::string root = QFile::encodeName(procRoot).toStdString();
    DIR* proc = ::opendir(root.c_str());
    if (!proc) return out;
    while (const dirent* p = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(p->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        const std::string fdDir = root + "/" + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue; // gone, or another user's
        bool holds = false;
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(dirfd(fds), f->d_name, target, sizeof target - 1);
            if (n <= 0 || target[0] != '/') continue; // pipes, sockets and anonymous files
            if (wanted.count(std::string(target, static_cast<size_t>(n)))) {
                holds = true;
                break;
            }
        }
        ::closedir(fds);
        if (holds && !isMediaServer(QString::fromStdString(root + "/" + p->d_name))) out.insert(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return out;
}

void CameraHolders::scan() {
    QList<SensorUser> users;
    for (const pid_t pid : holders(procRoot_, devices())) {
        const auto id = identifyProcess(procRoot_, pid, DesktopExecIndex::shared());
        if (!id) continue;
        const SensorUser u{id->appId, id->appId};
        if (!users.contains(u)) users.append(u);
    }
    if (told_ == users) return;
    told_ = users;
    if (onChange) onChange(users);
}

} // namespace kv
