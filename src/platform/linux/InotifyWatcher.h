#pragma once
// The recursive inotify watcher: one watch per folder of the tree, moves followed by cookie,
// queue overflow and failed watches turned into must-scan events, the root's own move or
// deletion (or an ancestor's) turned into a root-changed event.
#include "platform/FileEventSource.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace kv {

class InotifyWatcher final : public FileEventSource {
public:
    InotifyWatcher();
    ~InotifyWatcher() override;
    InotifyWatcher(const InotifyWatcher&) = delete;
    InotifyWatcher& operator=(const InotifyWatcher&) = delete;

    bool start(const std::string& root) override;
    void run(Micros latency, BatchHandler onBatch) override;

    // The steps `run` drives, public so that tests can pump the watcher without timers.
    // Adds watches for every folder below the root (the root itself is watched by `start`).
    void watchTree();
    // Reads every queued inotify event; true when a batch is pending.
    bool readEvents();
    bool hasPending() const { return !order_.empty(); }
    // Completes and returns the pending batch: item kinds found by lstat now, moved-out folders dropped.
    FileEventBatch takeBatch();

    // Number of folder watches held (the tree's folders, not counting the root's ancestors).
    std::size_t watchCount() const { return paths_.size(); }

private:
    struct Pending {
        std::uint32_t flags = 0;
        bool sawDir = false;
    };
    void note(const std::string& path, std::uint32_t flags, bool isDir);
    // Watches `dir` and every folder below it; with `reportContents`, every entry found is noted as created.
    void addTree(const std::string& dir, bool reportContents);
    int addWatch(const std::string& dir);
    void renameSubtree(const std::string& from, const std::string& to);
    std::vector<int> subtreeWatches(const std::string& dir) const;
    void forget(int wd);
    void handle(int wd, std::uint32_t mask, std::uint32_t cookie, const char* name);
    void watchAncestors();
    void flush();

    int fd_ = -1;
    std::string root_;
    int rootWd_ = -1;
    std::unordered_map<int, std::string> paths_;   // folder watch -> folder path
    std::map<std::string, int> wds_;               // folder path -> watch (ordered: subtrees are ranges)
    std::unordered_map<int, std::string> ancestors_; // ancestor watch -> name of the next folder toward the root
    // A folder that left its place, until it arrives elsewhere in the tree or the batch is made.
    struct Departure {
        std::string path;     // where it was
        std::vector<int> wds; // its watches and those below it, unless watched again since
    };
    std::unordered_map<std::uint32_t, Departure> movedFrom_; // rename cookie -> departure
    std::vector<std::string> order_;
    std::unordered_map<std::string, Pending> pending_;

    Micros latency_{0};
    BatchHandler onBatch_;
    std::unique_ptr<QObject> context_; // parent of the notifier and the latency timer
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace kv
