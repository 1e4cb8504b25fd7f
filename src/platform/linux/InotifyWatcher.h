#pragma once
// The recursive inotify watcher: one watch per folder of the tree, moves followed by cookie,
// queue overflow and failed watches turned into must-scan events, the root's own move or
// deletion (or an ancestor's) turned into a root-changed event.
//
// Folders are walked breadth first and opened below the root without following links, and each
// watch is put on the opened folder itself, so a folder swapped for a link mid-walk leads nowhere.
// The walk stays on the root's file system and within a watch budget (half of what the per-user
// limit of this process's user namespace leaves; halved again, deepest folders dropped, when adding
// a watch still meets the limit): shallow folders are watched first, the first folder left out is reported once
// as a must-scan, and the folders left out are counted. After an overflow the tree is walked again, once per batch and outside the read
// loop; watches the walk does not meet belong to folders that left and are removed. A long walk
// reads the queue every few hundred folders and delivers the batches that fall due meanwhile.
#include "platform/FileEventSource.h"
#include "platform/UniqueFd.h"

#include <QObject>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // Reads the inotify events queued when called, not those queued meanwhile: writers faster than
    // the reading would otherwise keep it going for as long as they write. True when a batch is pending.
    bool readEvents() { return readEvents(0); }
    bool hasPending() const { return !order_.empty(); }
    // Completes and returns the pending batch: the tree walked again first when an overflow asked
    // for it, item kinds found by lstat now, moved-out folders dropped.
    FileEventBatch takeBatch();

    // Number of folder watches held (the tree's folders, not counting the root's ancestors).
    std::size_t watchCount() const { return watches_.size(); }
    // The most folder watches to hold; by default half of what the per-user limit leaves at the first walk,
    // and half of what it holds once the limit is met.
    void setWatchBudget(std::size_t budget) { budget_ = budget; }
    // The folders of the tree on the root's file system left without a watch by the budget now: those
    // the walks met, less those that left the tree since.
    std::size_t unwatchedFolders() const override;
    // The setting of the watch limit that applies, read with the budget at the first walk.
    std::string watchLimitSetting() const override { return limitSetting_; }
    // Where the limits and the watches in use are read (tests give a /proc of their own making).
    void setProcRoot(std::string procRoot) { procRoot_ = std::move(procRoot); }
    // Stands in for inotify_add_watch (tests give it the limit's ENOSPC, which the real limit gives
    // only machine-wide).
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;
    void setAddWatch(AddWatch addWatch) { addWatch_ = std::move(addWatch); }
    // Folders a walk handles between two reads of the event queue, so the queue does not overflow meanwhile.
    static constexpr std::size_t kDrainEvery = 256;

private:
    struct Pending {
        std::uint32_t flags = 0;
        bool sawDir = false;
    };
    struct Watch {
        std::string path;
        unsigned mark = 0; // the last walk that met the folder
    };
    enum class Added { watched, skipped, overBudget };

    // `maxReads` bounds the reads of one call (0: no bound but what was queued at the call).
    bool readEvents(int maxReads);
    void note(const std::string& path, std::uint32_t flags, bool isDir);
    // Watches `top` and every folder below it; with `reportContents`, every entry found is noted as created.
    void walk(const std::string& top, bool reportContents);
    Added addWatch(const std::string& dir, int dirFd);
    void shrinkBudget();
    // Counts `dir` among the folders left unwatched.
    void countUnwatched(const std::string& dir);
    // Forgets the folders left unwatched at `dir` and below it.
    void dropUnwatched(const std::string& dir);
    void rewalk();
    bool rootIsTheSame() const;
    void renameSubtree(const std::string& from, const std::string& to);
    std::vector<int> subtreeWatches(const std::string& dir) const;
    void forget(int wd);
    void handle(int wd, std::uint32_t mask, std::uint32_t cookie, const char* name);
    void watchAncestors();
    void flush();
    void deliverIfDue();

    int fd_ = -1;
    std::string root_;
    UniqueFd rootFd_;            // the root as it was at start: walks open folders below it
    dev_t rootDev_ = 0;
    ino_t rootIno_ = 0;
    std::uint64_t rootMount_ = 0;
    int rootWd_ = -1;
    std::unordered_map<int, Watch> watches_;         // folder watch -> folder
    std::map<std::string, int> wds_;                 // folder path -> watch (ordered: subtrees are ranges)
    std::unordered_map<int, std::string> ancestors_; // ancestor watch -> name of the next folder toward the root
    // A folder that left its place, until it arrives elsewhere in the tree or the batch is made.
    struct Departure {
        std::string path;     // where it was
        std::vector<int> wds; // its watches and those below it, unless watched again since
    };
    std::unordered_map<std::uint32_t, Departure> movedFrom_; // rename cookie -> departure
    std::vector<std::string> order_;
    std::unordered_map<std::string, Pending> pending_;

    std::optional<std::size_t> budget_;
    unsigned mark_ = 0;       // the current walk's mark
    std::size_t marked_ = 0;  // watches the current re-walk has met
    bool sweeping_ = false;   // a re-walk is running: the budget counts what it met
    bool walking_ = false;    // a walk is running: nested walks (new folders read meanwhile) do not read the queue
    bool taking_ = false;     // a batch is being made: walks started meanwhile deliver nothing
    bool rewalkWanted_ = false;
    bool gapReported_ = false;
    // The shallowest folders left unwatched (their parent is watched, so their leaving is seen) ->
    // the folders left unwatched in them, themselves included. Ordered: subtrees are ranges.
    std::map<std::string, std::size_t> unwatched_;
    std::string procRoot_ = "/proc";
    std::string limitSetting_;
    AddWatch addWatch_;

    Micros latency_{0};
    BatchHandler onBatch_;
    std::unique_ptr<QObject> context_; // parent of the notifier and the latency timer
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace kv
