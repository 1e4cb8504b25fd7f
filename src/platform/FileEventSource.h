#pragma once
// A source of file-system events for one folder tree, delivered as coalesced batches of
// (path, flags) pairs: one pair per path with its flags combined, in first-seen order.
#include "platform/Date.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// Flag bits of a file event. The values are those of the macOS event stream, so the batch consumer
// reads the same words whatever platform produced them.
namespace FileEventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x1;     // events below the path were lost: rescan it
inline constexpr std::uint32_t rootChanged = 0x20;        // the watched root (or an ancestor) moved or vanished
inline constexpr std::uint32_t itemCreated = 0x100;
inline constexpr std::uint32_t itemRemoved = 0x200;
inline constexpr std::uint32_t itemInodeMetaMod = 0x400;  // metadata changed (attributes, times, owner, xattrs)
inline constexpr std::uint32_t itemRenamed = 0x800;       // reported for the old and for the new path
inline constexpr std::uint32_t itemModified = 0x1000;     // content changed
inline constexpr std::uint32_t itemXattrMod = 0x8000;
inline constexpr std::uint32_t itemIsFile = 0x10000;
inline constexpr std::uint32_t itemIsDir = 0x20000;
inline constexpr std::uint32_t itemIsSymlink = 0x40000;
} // namespace FileEventFlag

struct FileEvent {
    std::string path;
    std::uint32_t flags = 0;
    bool operator==(const FileEvent&) const = default;
};
using FileEventBatch = std::vector<FileEvent>;

// Watches a folder tree. `start` runs on any thread and says whether watching could begin; `run`
// is called afterwards on the thread that receives the batches (it needs a Qt event loop), and the
// source is used and destroyed only there from then on.
class FileEventSource {
public:
    using BatchHandler = std::function<void(FileEventBatch)>;
    virtual ~FileEventSource() = default;

    // Begins watching the resolved folder `root`; false when watching cannot begin.
    virtual bool start(const std::string& root) = 0;
    // Completes the watch and delivers each batch `latency` after the first event of a quiet period.
    virtual void run(Micros latency, BatchHandler onBatch) = 0;

    // A flag the owner may raise from any thread when it is about to end the source: a walk of the
    // tree in progress then returns at once instead of holding up the source's thread.
    void setInterruptFlag(std::shared_ptr<const std::atomic<bool>> flag) { interrupt_ = std::move(flag); }
    bool interrupted() const { return interrupt_ && interrupt_->load(std::memory_order_relaxed); }

    // Folders of the tree the source could not watch because the system's limit on watches was
    // reached: changes in them go unseen. Read on the source's thread.
    virtual std::size_t unwatchedFolders() const { return 0; }
    // The system setting that holds that limit, as the system's own tool names it; empty where the
    // source has none. Read on the source's thread.
    virtual std::string watchLimitSetting() const { return {}; }

    // The platform's source.
    static std::unique_ptr<FileEventSource> create();

private:
    std::shared_ptr<const std::atomic<bool>> interrupt_;
};

} // namespace kv
