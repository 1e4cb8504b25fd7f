#include "platform/linux/InotifyWatcher.h"

#include "platform/BeneathRoot.h"
#include "platform/ChildPath.h"
#include "platform/linux/InotifyLimits.h"

#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>

namespace kv {

namespace {

// Tree watches are put on an opened folder through its descriptor's path, which must be followed.
constexpr std::uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kAncestorMask = IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr std::uint32_t kItemChanges = FileEventFlag::itemCreated | FileEventFlag::itemRemoved |
                                       FileEventFlag::itemInodeMetaMod | FileEventFlag::itemRenamed |
                                       FileEventFlag::itemModified | FileEventFlag::itemXattrMod;
// Reads per wake of the notifier: under a storm the loop returns to let the batch timer fire.
constexpr int kReadsPerWake = 16;

bool hasPrefix(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Watch failures that lose nothing: the folder vanished, is no folder (any more), or cannot be read at all.
bool harmlessWatchFailure(int err) {
    return err == ENOENT || err == ENOTDIR || err == ELOOP || err == EACCES || err == EPERM;
}

// Calls `f(name, isDir)` for each entry of an open folder but "." and "..".
template <typename F>
void forEachEntry(DIR* d, F f) {
    while (const dirent* entry = ::readdir(d)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::fstatat(::dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        f(name, isDir);
    }
}

} // namespace

std::unique_ptr<FileEventSource> FileEventSource::create() { return std::make_unique<InotifyWatcher>(); }

InotifyWatcher::InotifyWatcher() = default;

InotifyWatcher::~InotifyWatcher() {
    context_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool InotifyWatcher::start(const std::string& root) {
    if (fd_ >= 0) return false;
    root_ = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    rootFd_ = openRootFolder(root_);
    struct stat st {};
    if (!rootFd_ || ::fstat(rootFd_.get(), &st) != 0) return false;
    rootDev_ = st.st_dev;
    rootIno_ = st.st_ino;
    rootMount_ = mountOf(rootFd_.get());
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    rootWd_ = ::inotify_add_watch(fd_, descriptorPath(rootFd_.get()).c_str(), kTreeMask);
    if (rootWd_ < 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    watches_[rootWd_] = Watch{root_, mark_};
    wds_[root_] = rootWd_;
    watchAncestors();
    return true;
}

// Each ancestor is watched for the removal or renaming of the next folder on the way to the root:
// that is the root itself moving away.
void InotifyWatcher::watchAncestors() {
    if (root_ == "/") return;
    std::size_t slash = root_.size();
    while ((slash = root_.rfind('/', slash - 1)) != std::string::npos) {
        const std::string parent = slash == 0 ? "/" : root_.substr(0, slash);
        const std::size_t end = root_.find('/', slash + 1);
        const std::string child = root_.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
        const int wd = ::inotify_add_watch(fd_, parent.c_str(), kAncestorMask);
        if (wd >= 0 && wd != rootWd_) ancestors_[wd] = child;
        if (slash == 0) break;
    }
}

void InotifyWatcher::run(Micros latency, BatchHandler onBatch) {
    latency_ = latency;
    onBatch_ = std::move(onBatch);
    context_ = std::make_unique<QObject>();
    timer_ = new QTimer(context_.get());
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { flush(); });
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, context_.get());
        QObject::connect(notifier_, &QSocketNotifier::activated, context_.get(), [this] {
            if (readEvents(kReadsPerWake) && !timer_->isActive())
                timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(latency_));
        });
    }
    watchTree();
    readEvents();
    if (hasPending() || rewalkWanted_) timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(latency_));
}

void InotifyWatcher::flush() {
    FileEventBatch batch = takeBatch();
    if (!batch.empty() && onBatch_) onBatch_(std::move(batch));
    // An overflow met while walking asks for one more walk with the next batch.
    if ((rewalkWanted_ || hasPending()) && timer_ && !timer_->isActive())
        timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(latency_));
}

// A long walk keeps delivering: a batch whose time is up goes out between two steps of the walk.
void InotifyWatcher::deliverIfDue() {
    if (!timer_ || taking_) return; // pumped by hand (tests take their batches themselves), or already taking one
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(latency_);
    if (!timer_->isActive()) {
        if (hasPending()) timer_->start(latency);
        return;
    }
    if (timer_->remainingTime() > 0) return;
    timer_->stop();
    flush();
}

void InotifyWatcher::watchTree() {
    if (fd_ < 0) return;
    if (!budget_ || limitSetting_.empty()) {
        const InotifyWatchLimit limit = inotifyWatchLimit(procRoot_);
        limitSetting_ = limit.setting;
        if (!budget_) budget_ = inotifyWatchBudget(limit, procRoot_);
    }
    walk(root_, false);
}

void InotifyWatcher::note(const std::string& path, std::uint32_t flags, bool isDir) {
    auto [it, added] = pending_.try_emplace(path);
    if (added) order_.push_back(path);
    it->second.flags |= flags;
    it->second.sawDir = it->second.sawDir || isDir;
}

InotifyWatcher::Added InotifyWatcher::addWatch(const std::string& dir, int dirFd) {
    const std::size_t budget = budget_.value_or(SIZE_MAX);
    const bool full = sweeping_ ? marked_ >= budget : watches_.size() >= budget && !wds_.count(dir);
    if (full) return Added::overBudget;
    const std::string target = descriptorPath(dirFd);
    const int wd = addWatch_ ? addWatch_(fd_, target.c_str(), kTreeMask)
                             : ::inotify_add_watch(fd_, target.c_str(), kTreeMask);
    if (wd < 0) {
        if (errno == ENOSPC) {
            // The limit itself: lower than it read (a parent namespace's), or others took watches since.
            shrinkBudget();
            return Added::overBudget;
        }
        // Out of memory: changes below this folder would go unseen, so it must be rescanned.
        if (!harmlessWatchFailure(errno)) note(dir, FileEventFlag::mustScanSubDirs, true);
        return Added::skipped;
    }
    auto [it, added] = watches_.try_emplace(wd);
    if (!added && it->second.path != dir) {
        auto old = wds_.find(it->second.path);
        if (old != wds_.end() && old->second == wd) wds_.erase(old);
    }
    it->second.path = dir;
    if (added || it->second.mark != mark_) {
        it->second.mark = mark_;
        ++marked_;
    }
    wds_[dir] = wd;
    // A folder that left and came back (under any name) is in the tree again.
    for (auto& [cookie, departure] : movedFrom_) std::erase(departure.wds, wd);
    return Added::watched;
}

// What this watcher holds is all the limit left: it keeps half and hands the rest back, deepest
// folders first, so that other programs can still watch what they need.
void InotifyWatcher::shrinkBudget() {
    const std::size_t keep = std::max<std::size_t>(1, watches_.size() / 2);
    budget_ = keep;
    std::vector<std::pair<std::size_t, int>> byDepth; // (depth, watch)
    for (const auto& [wd, watch] : watches_)
        if (wd != rootWd_) byDepth.emplace_back(std::count(watch.path.begin(), watch.path.end(), '/'), wd);
    std::sort(byDepth.begin(), byDepth.end(), std::greater<>());
    for (const auto& [depth, wd] : byDepth) {
        if (watches_.size() <= keep) break;
        const std::string path = watches_.at(wd).path;
        forget(wd);
        ::inotify_rm_watch(fd_, wd);
        countUnwatched(path);
    }
    marked_ = std::min(marked_, watches_.size());
}

namespace {

std::string subtreePrefix(const std::string& dir) { return dir == "/" ? dir : dir + "/"; }

} // namespace

void InotifyWatcher::countUnwatched(const std::string& dir) {
    auto it = unwatched_.upper_bound(dir);
    if (it != unwatched_.begin()) {
        auto above = std::prev(it);
        if (above->first == dir || hasPrefix(dir, subtreePrefix(above->first))) {
            ++above->second;
            return;
        }
    }
    // The shallowest so far: those counted below it are now in it.
    std::size_t count = 1;
    const std::string prefix = subtreePrefix(dir);
    while (it != unwatched_.end() && hasPrefix(it->first, prefix)) {
        count += it->second;
        it = unwatched_.erase(it);
    }
    unwatched_.emplace(dir, count);
}

void InotifyWatcher::dropUnwatched(const std::string& dir) {
    unwatched_.erase(dir);
    const std::string prefix = subtreePrefix(dir);
    for (auto it = unwatched_.lower_bound(prefix); it != unwatched_.end() && hasPrefix(it->first, prefix);)
        it = unwatched_.erase(it);
}

std::size_t InotifyWatcher::unwatchedFolders() const {
    std::size_t total = 0;
    for (const auto& [dir, count] : unwatched_) total += count;
    return total;
}

void InotifyWatcher::walk(const std::string& top, bool reportContents) {
    if (fd_ < 0) return;
    const bool outermost = !walking_;
    walking_ = true;
    // A walk counts what is left unwatched in the folders it walks afresh.
    dropUnwatched(top);
    std::deque<std::string> queue{top};
    std::size_t sinceRead = 0;
    bool counting = false; // past the budget: the rest of the tree is only counted
    while (!queue.empty() && !interrupted()) {
        if (outermost && ++sinceRead == kDrainEvery) {
            sinceRead = 0;
            readEvents();
            deliverIfDue();
        }
        const std::string dir = std::move(queue.front());
        queue.pop_front();
        // Gone, swapped for a link, unreadable, or another file system mounted here: nothing to watch.
        UniqueFd folder = openBeneath(rootFd_.get(), relativeTo(root_, dir), O_RDONLY);
        if (!folder || mountOf(folder.get()) != rootMount_) continue;
        if (!counting) {
            const Added added = addWatch(dir, folder.get());
            if (added == Added::skipped) continue;
            if (added == Added::overBudget) {
                // The shallowest folder left unwatched stands for the gap, reported once; the walk goes
                // on only to count the folders left out, so that the user learns how far the limit
                // falls short.
                if (!gapReported_) note(dir, FileEventFlag::mustScanSubDirs, true);
                gapReported_ = true;
                counting = true;
            }
        }
        if (counting) {
            // Already counted since this walk began: by the walk of its own creation, read meanwhile,
            // or as a folder handed back to the limit.
            if (unwatched_.count(dir)) continue;
            countUnwatched(dir);
        }
        DIR* d = ::fdopendir(folder.get());
        if (!d) continue;
        folder.release();
        forEachEntry(d, [&](const char* name, bool isDir) {
            const std::string child = childPath(dir, name);
            if (reportContents && !counting) note(child, FileEventFlag::itemCreated, isDir);
            if (isDir) queue.push_back(child);
        });
        ::closedir(d);
    }
    if (outermost) walking_ = false;
}

bool InotifyWatcher::rootIsTheSame() const {
    struct stat st {};
    return ::lstat(root_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == rootDev_ && st.st_ino == rootIno_;
}

// After an overflow: the root may have moved away or been replaced while events were lost; if not,
// every folder is met again, and the watches not met are of folders that left the tree meanwhile.
void InotifyWatcher::rewalk() {
    rewalkWanted_ = false;
    if (!rootIsTheSame()) {
        note(root_, FileEventFlag::rootChanged, true);
        return;
    }
    ++mark_;
    marked_ = 0;
    sweeping_ = true;
    walk(root_, false);
    sweeping_ = false;
    if (interrupted()) return;
    std::vector<int> stale;
    for (const auto& [wd, watch] : watches_)
        if (watch.mark != mark_ && wd != rootWd_) stale.push_back(wd);
    for (int wd : stale) {
        forget(wd);
        ::inotify_rm_watch(fd_, wd);
    }
}

void InotifyWatcher::renameSubtree(const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, int>> moved;
    if (auto it = wds_.find(from); it != wds_.end()) {
        moved.emplace_back(to, it->second);
        wds_.erase(it);
    }
    const std::string prefix = from + "/";
    for (auto it = wds_.lower_bound(prefix); it != wds_.end() && hasPrefix(it->first, prefix);) {
        moved.emplace_back(to + it->first.substr(from.size()), it->second);
        it = wds_.erase(it);
    }
    for (auto& [path, wd] : moved) {
        watches_[wd].path = path;
        wds_[path] = wd;
    }
}

std::vector<int> InotifyWatcher::subtreeWatches(const std::string& dir) const {
    std::vector<int> found;
    if (auto it = wds_.find(dir); it != wds_.end()) found.push_back(it->second);
    const std::string prefix = dir + "/";
    for (auto it = wds_.lower_bound(prefix); it != wds_.end() && hasPrefix(it->first, prefix); ++it)
        found.push_back(it->second);
    return found;
}

void InotifyWatcher::forget(int wd) {
    auto w = watches_.find(wd);
    if (w == watches_.end()) return;
    auto it = wds_.find(w->second.path);
    if (it != wds_.end() && it->second == wd) wds_.erase(it);
    watches_.erase(w);
}

bool InotifyWatcher::readEvents(int maxReads) {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buf[64 * 1024];
    // What is queued now; read() hands out whole events, so the last read may take a few more.
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) queued = sizeof buf;
    for (int reads = 0, taken = 0; taken < queued && (maxReads == 0 || reads < maxReads); ++reads) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break; // EAGAIN: drained
        taken += static_cast<int>(n);
        for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost, folder creations and moves among them: the tree is walked again
                // with the next batch, not here, so reading goes on meanwhile.
                note(root_, FileEventFlag::mustScanSubDirs, true);
                rewalkWanted_ = true;
            } else {
                handle(ev->wd, ev->mask, ev->cookie, ev->len ? ev->name : nullptr);
            }
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
    return !pending_.empty();
}

void InotifyWatcher::handle(int wd, std::uint32_t mask, std::uint32_t cookie, const char* name) {
    if (auto a = ancestors_.find(wd); a != ancestors_.end()) {
        if (mask & IN_IGNORED) {
            ancestors_.erase(a);
        } else if ((mask & (IN_MOVED_FROM | IN_DELETE)) && name && a->second == name) {
            note(root_, FileEventFlag::rootChanged, true);
        }
        return;
    }
    auto it = watches_.find(wd);
    if (it == watches_.end()) return; // a watch already dropped
    if (mask & IN_IGNORED) {
        forget(wd);
        if (wd == rootWd_) note(root_, FileEventFlag::rootChanged, true);
        return;
    }
    if (!name || !*name) {
        if (wd == rootWd_ && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)))
            note(root_, FileEventFlag::rootChanged, true);
        return; // a folder's own events are reported by its parent
    }
    const std::string path = childPath(it->second.path, name);
    const bool isDir = mask & IN_ISDIR;
    std::uint32_t flags = 0;
    if (mask & IN_CREATE) flags |= FileEventFlag::itemCreated;
    if (mask & IN_DELETE) flags |= FileEventFlag::itemRemoved;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO)) flags |= FileEventFlag::itemRenamed;
    if (mask & IN_MODIFY) flags |= FileEventFlag::itemModified;
    if (mask & IN_ATTRIB) flags |= FileEventFlag::itemInodeMetaMod;
    if (flags == 0) return;
    note(path, flags, isDir);
    if (!isDir) return;
    // A folder that left is no longer left unwatched; one moved within the tree is walked again below.
    if (mask & (IN_DELETE | IN_MOVED_FROM)) dropUnwatched(path);
    if (mask & IN_CREATE) {
        walk(path, true);
    } else if (mask & IN_MOVED_FROM) {
        movedFrom_[cookie] = Departure{path, subtreeWatches(path)};
    } else if (mask & IN_MOVED_TO) {
        if (auto from = movedFrom_.find(cookie); from != movedFrom_.end()) {
            renameSubtree(from->second.path, path);
            movedFrom_.erase(from);
        }
        // Watched from now on. A folder moved in from outside has its contents left to the consumer; in
        // one moved within the tree, folders made inside it, or the folder itself, may have moved before
        // their creation was read, when there was nothing left to watch under the old name.
        walk(path, false);
    }
}

FileEventBatch InotifyWatcher::takeBatch() {
    readEvents();
    // Not inside a walk: a batch delivered between its steps leaves the walk again to a later batch.
    if (rewalkWanted_ && !walking_) rewalk();
    taking_ = true;
    // A folder that left without arriving elsewhere in the tree has moved out: stop watching it. Only
    // its own watches go: another folder may have taken its name in the meantime.
    for (const auto& [cookie, departure] : movedFrom_) {
        for (int wd : departure.wds) {
            if (wd == rootWd_) continue;
            forget(wd);
            ::inotify_rm_watch(fd_, wd);
        }
    }
    movedFrom_.clear();

    // Taken out first: the queue is read now and then while the kinds are looked up, into the next batch.
    const std::vector<std::string> order = std::move(order_);
    std::unordered_map<std::string, Pending> pending = std::move(pending_);
    order_.clear();
    pending_.clear();
    FileEventBatch batch;
    batch.reserve(order.size());
    for (const std::string& path : order) {
        if (batch.size() % (16 * kDrainEvery) == 16 * kDrainEvery - 1) readEvents();
        const Pending& p = pending[path];
        std::uint32_t flags = p.flags;
        if (flags & kItemChanges) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0) {
                flags |= S_ISLNK(st.st_mode)  ? FileEventFlag::itemIsSymlink
                         : S_ISDIR(st.st_mode) ? FileEventFlag::itemIsDir
                                               : FileEventFlag::itemIsFile;
            } else {
                flags |= p.sawDir ? FileEventFlag::itemIsDir : FileEventFlag::itemIsFile;
            }
        }
        batch.push_back({path, flags});
    }
    taking_ = false;
    return batch;
}

} // namespace kv
