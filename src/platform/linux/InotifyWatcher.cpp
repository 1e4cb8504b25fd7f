#include "platform/linux/InotifyWatcher.h"

#include "platform/ChildPath.h"

#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

constexpr std::uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr std::uint32_t kAncestorMask = IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr std::uint32_t kItemChanges = FileEventFlag::itemCreated | FileEventFlag::itemRemoved |
                                       FileEventFlag::itemInodeMetaMod | FileEventFlag::itemRenamed |
                                       FileEventFlag::itemModified | FileEventFlag::itemXattrMod;

bool hasPrefix(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Watch failures that lose nothing: the folder vanished, is no folder (any more), or cannot be read at all.
bool harmlessWatchFailure(int err) {
    return err == ENOENT || err == ENOTDIR || err == ELOOP || err == EACCES || err == EPERM;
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
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    root_ = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    rootWd_ = ::inotify_add_watch(fd_, root_.c_str(), kTreeMask);
    if (rootWd_ < 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    paths_[rootWd_] = root_;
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
            if (readEvents() && !timer_->isActive())
                timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(latency_));
        });
    }
    watchTree();
    readEvents();
    if (hasPending()) timer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(latency_));
}

void InotifyWatcher::flush() {
    FileEventBatch batch = takeBatch();
    if (!batch.empty() && onBatch_) onBatch_(std::move(batch));
}

void InotifyWatcher::watchTree() {
    if (fd_ >= 0) addTree(root_, false);
}

void InotifyWatcher::note(const std::string& path, std::uint32_t flags, bool isDir) {
    auto [it, added] = pending_.try_emplace(path);
    if (added) order_.push_back(path);
    it->second.flags |= flags;
    it->second.sawDir = it->second.sawDir || isDir;
}

int InotifyWatcher::addWatch(const std::string& dir) {
    const int wd = ::inotify_add_watch(fd_, dir.c_str(), kTreeMask);
    if (wd < 0) {
        // Out of watches or memory: changes below this folder would go unseen, so it must be rescanned.
        if (!harmlessWatchFailure(errno)) note(dir, FileEventFlag::mustScanSubDirs, true);
        return -1;
    }
    auto old = paths_.find(wd);
    if (old != paths_.end() && old->second != dir) {
        auto it = wds_.find(old->second);
        if (it != wds_.end() && it->second == wd) wds_.erase(it);
    }
    paths_[wd] = dir;
    wds_[dir] = wd;
    // A folder that left and came back (under any name) is in the tree again.
    for (auto& [cookie, departure] : movedFrom_) std::erase(departure.wds, wd);
    return wd;
}

void InotifyWatcher::addTree(const std::string& top, bool reportContents) {
    std::vector<std::string> stack{top};
    while (!stack.empty()) {
        const std::string dir = std::move(stack.back());
        stack.pop_back();
        if (addWatch(dir) < 0) continue;
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (const dirent* entry = ::readdir(d)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            const std::string child = childPath(dir, name);
            bool isDir = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                isDir = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (reportContents) note(child, FileEventFlag::itemCreated, isDir);
            if (isDir) stack.push_back(child);
        }
        ::closedir(d);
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
        paths_[wd] = path;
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
    auto p = paths_.find(wd);
    if (p == paths_.end()) return;
    auto it = wds_.find(p->second);
    if (it != wds_.end() && it->second == wd) wds_.erase(it);
    paths_.erase(p);
}

bool InotifyWatcher::readEvents() {
    if (fd_ < 0) return false;
    bool overflowed = false;
    alignas(inotify_event) char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break; // EAGAIN: drained
        for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            if (ev->mask & IN_Q_OVERFLOW) {
                overflowed = true;
            } else {
                handle(ev->wd, ev->mask, ev->cookie, ev->len ? ev->name : nullptr);
            }
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
    if (overflowed) {
        // Events were lost, folder creations among them: rescan from the root and watch what is new.
        note(root_, FileEventFlag::mustScanSubDirs, true);
        addTree(root_, false);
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
    auto it = paths_.find(wd);
    if (it == paths_.end()) return; // a watch already dropped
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
    const std::string path = childPath(it->second, name);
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
    if (mask & IN_CREATE) {
        addTree(path, true);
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
        addTree(path, false);
    }
}

FileEventBatch InotifyWatcher::takeBatch() {
    readEvents();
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

    FileEventBatch batch;
    batch.reserve(order_.size());
    for (const std::string& path : order_) {
        const Pending& p = pending_[path];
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
    order_.clear();
    pending_.clear();
    return batch;
}

} // namespace kv
