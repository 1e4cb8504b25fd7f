/*
 * Finds the processes that hold video device nodes open and reports the applications behind them.
 * Inotify events reach readEvents(), which either updates the known holders or falls back to
 * scan(); a timer also calls scan(), which rebuilds the set from the process table. Both ways end
 * in tell(), which turns pids into users and calls onChange only when the list differs from the
 * last one told. The holder set is shared by these paths, and a full scan replaces whatever the
 * incremental updates left in it.
 */
#include "platform/linux/sensorlog/CameraHolders.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kv {

namespace {

bool isVideoNode(const char* name) { return std::strncmp(name, "video", 5) == 0; }

// The pipewire and wireplumber daemons hold cameras for their clients: they are not apps, also when
// an upgrade replaced their files while they run.
bool isMediaServer(const QString& procDir) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(procDir + QStringLiteral("/exe")).constData(), buf, sizeof buf);
    // readlink() cuts a long target without an error, so a completely filled buffer may hold a
    // truncated path and counts as no match.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;
    const QString base = withoutDeletedMark(QFile::decodeName(QByteArray(buf, n))).section(QLatin1Char('/'), -1);
    return base == u"pipewire" || base == u"wireplumber";
}

} // namespace

CameraHolders::CameraHolders(QString deviceFolder, QString procRoot, Scheduler& scheduler)
    : folder_(QDir(deviceFolder).absolutePath()), procRoot_(std::move(procRoot)), scheduler_(scheduler),
      rescan_(&scheduler) {}

CameraHolders::~CameraHolders() {
    // The notifier goes first, as it must not outlive the descriptor it watches; it has no parent
    // that would delete it.
    delete notifier_;
    if (inotify_ >= 0) ::close(inotify_);
}

void CameraHolders::start() {
    // Once inotify is set up, a further start() only scans again.
    if (inotify_ < 0) {
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ >= 0) {
            inotify_add_watch(inotify_, QFile::encodeName(folder_).constData(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
            notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read);
            QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readEvents(); });
            watchNodes();
        }
        // Set up even when inotify is unavailable; the rescan is then what notices changes.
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
    // readdir() promises no order.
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
    std::size_t opens = 0, closes = 0;
    // The descriptor is non-blocking, so read() fails once the queue is empty and ends the loop.
    for (;;) {
        const ssize_t n = ::read(inotify_, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            // An overflow means that events were dropped, so the counts of opens and closes can't
            // be relied on and everything is scanned.
            if (ev->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_Q_OVERFLOW)) nodesChanged = true;
            if (ev->mask & IN_OPEN) ++opens;
            if (ev->mask & IN_CLOSE) ++closes;
            if (ev->mask & IN_IGNORED) nodeWatches_.remove(ev->wd);
            // Records vary in length: `len` counts the padded name after the header and is 0 for
            // an event on a watched node itself.
            at += static_cast<ssize_t>(sizeof(inotify_event)) + ev->len;
        }
    }
    if (nodesChanged) {
        // A watch added twice on the same node returns the same descriptor, so re-adding is harmless.
        watchNodes();
        scan();
        return;
    }
    // A close can only end a known holder's use; an open can only add a holder, most likely a new
    // process: the newest are searched first, and the whole table only when fewer turn up than opened.
    if (closes) {
        const QStringList nodes = devices();
        for (auto it = holders_.begin(); it != holders_.end();)
            it = holdsAny(procRoot_, *it, nodes) ? std::next(it) : holders_.erase(it);
    }
    if (opens) {
        const QStringList nodes = devices();
        std::size_t found = 0;
        // Sorted ascending, so the reverse walk starts at the highest pids. It stops as soon as as
        // many new holders are found as there were opens.
        const std::vector<pid_t> all = pids(procRoot_);
        for (auto it = all.rbegin(); it != all.rend() && found < opens; ++it) {
            if (holders_.count(*it) || !holdsAny(procRoot_, *it, nodes)) continue;
            holders_.insert(*it);
            ++found;
        }
        // Two opens with one new holder give found = 1 and a full scan. The same happens when a
        // known holder opens a node again, since it is skipped above and not counted.
        if (found < opens) {
            scan();
            return;
        }
    }
    tell();
}

std::vector<pid_t> CameraHolders::pids(const QString& procRoot) {
    std::vector<pid_t> out;
    DIR* proc = ::opendir(QFile::encodeName(procRoot).constData());
    if (!proc) return out;
    while (const dirent* p = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(p->d_name, &end, 10);
        // Only names that are a number to the end pass: "self" gives 0 and "12ab" leaves `end` at
        // "a". The upper bound is checked before the cast narrows the value.
        if (pid > 0 && !*end && pid <= std::numeric_limits<pid_t>::max()) out.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    std::sort(out.begin(), out.end());
    return out;
}

bool CameraHolders::holdsAny(const QString& procRoot, pid_t pid, const QStringList& devices) {
    if (devices.isEmpty()) return false;
    const QByteArray dir = QFile::encodeName(procRoot) + '/' + QByteArray::number(pid);
    DIR* fds = ::opendir((dir + "/fd").constData());
    if (!fds) return false; // gone, or another user's
    QByteArrayList wanted;
    // Links are compared as bytes with these paths, so `devices` must name the nodes as the links
    // under fd do.
    for (const QString& d : devices) wanted << QFile::encodeName(d);
    bool holds = false;
    while (const dirent* f = ::readdir(fds)) {
        if (f->d_name[0] == '.') continue;
        char target[PATH_MAX];
        // readlinkat() writes no terminating zero; the length `n` delimits the target below.
        const ssize_t n = ::readlinkat(dirfd(fds), f->d_name, target, sizeof target - 1);
        if (n <= 0 || target[0] != '/') continue; // pipes, sockets and anonymous files
        if (wanted.contains(QByteArrayView(target, n))) {
            holds = true;
            break;
        }
    }
    ::closedir(fds);
    // The executable is looked up only for a process that does hold a device, which spares that
    // step for the rest of the table.
    return holds && !isMediaServer(QFile::decodeName(dir));
}

std::set<pid_t> CameraHolders::holders(const QString& procRoot, const QStringList& devices) {
    std::set<pid_t> out;
    if (devices.isEmpty()) return out;
    for (const pid_t pid : pids(procRoot))
        if (holdsAny(procRoot, pid, devices)) out.insert(pid);
    return out;
}

void CameraHolders::scan() {
    holders_ = holders(procRoot_, devices());
    tell();
}

void CameraHolders::tell() {
    QList<SensorUser> users;
    for (const pid_t pid : holders_) {
        const auto id = identifyProcess(procRoot_, pid, DesktopExecIndex::shared());
        // A process that can't be identified, for instance because it has ended meanwhile, is left
        // out of the list.
        if (!id) continue;
        const SensorUser u{id->appId, id->appId};
        // Several processes of one application give one user.
        if (!users.contains(u)) users.append(u);
    }
    // `told_` starts without a value, so the first call reports even an empty list.
    if (told_ == users) return;
    told_ = users;
    if (onChange) onChange(users);
}

} // namespace kv
