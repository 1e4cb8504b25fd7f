#pragma once
// Everything the capture monitor learns about the watched tree while one watch runs: known capture
// files, folder access states and pending creations. Turns each batch of file events into at most
// one delivery. Used only on the monitor thread after construction.
#include "records/WatchEvent.h"
#include "platform/Clock.h"
#include "platform/FileEventSource.h"
#include "platform/FileStatus.h"
#include "platform/ScreenCaptureTag.h"
#include "platform/UniqueFd.h"
#include "records/CaptureFile.h"
#include "sources/CaptureFileMonitor.h"
#include "sources/CaptureNameRule.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>

namespace kv {

// How the worker examines a file, given the open folder that holds it and its name there; tests
// replace these to produce permission failures, which root never meets.
struct CaptureFileReads {
    std::function<std::optional<FileStatus>(int, const std::string&, int*)> status = &fileStatusAt;
    std::function<ScreenCaptureTagRead(int, const std::string&)> tag = &readScreenCaptureTagAt;
};

class CaptureBatchWorker {
public:
    using Access = CaptureFileMonitor::Access;
    using Problem = CaptureFileMonitor::Problem;
    using AccessMap = CaptureFileMonitor::AccessMap;
    using Deliver = CaptureFileMonitor::Deliver;

    struct Known {
        CaptureFile file;     // the last record reported for the path (or the one seeded from history)
        std::string identity; // the file's identity then; empty for a seeded entry
        Date lastReported;
    };

    static constexpr std::size_t kMaxKnown = 4096;
    static constexpr std::size_t kMaxFolders = 256;
    static constexpr std::size_t kMaxPending = 1024;
    static constexpr int kMaxScanEntries = 4096;
    static constexpr int kMaxTopLevelFolders = 128;
    static constexpr Micros kPendingLife = Micros(15'000'000);
    static constexpr Micros kRescanAge = Micros(120'000'000);
    static constexpr Micros kGrowthThrottle = Micros(4'000'000);

    // `root` is the resolved folder path.
    CaptureBatchWorker(std::string root, const QList<WatchEvent>& recentHistory, Deliver deliver,
                       const Clock& clock = Clock::system(), CaptureFileReads reads = {},
                       CaptureNameRule names = CaptureNameRule());

    void process(const FileEventBatch& batch);
    // How many folders the file events cannot cover because the watch limit was reached, as the
    // source last counted; a change is reported with the next batch.
    void setUnwatchedFolders(std::size_t count, const std::string& limitSetting = {}) {
        unwatched_ = count;
        limitSetting_ = QString::fromStdString(limitSetting);
    }
    void discoverTopLevelFolders();

    // A growing recording whose record was held back by the 4 s throttle is recorded once more when
    // its window ends, so the history keeps its final size: `nextWake` says when, `wake` does it.
    std::optional<Date> nextWake() const;
    void wake();

    // Judges one path named by an event or met by a scan; false only when the file cannot be examined.
    // A file is read only through its folder opened below the root without following links: a path
    // that leads through a link (a folder swapped for one since the event) counts as gone.
    bool inspect(const std::string& path, CaptureFile::Change change, const QString& ext, bool atomicSave);

    const std::string& root() const { return root_; }
    Date started() const { return started_; }
    const std::unordered_map<std::string, Known>& known() const { return known_; }
    const std::unordered_map<std::string, Date>& pendingCreates() const { return pendingCreates_; }

private:
    // The open folder holding a path below the root, and the path's last component.
    struct Entry {
        UniqueFd folder;
        std::string name;
    };
    // No value when the folder is gone or cannot be reached below the root without a link (*error
    // ENOENT), or cannot be searched (*error the permission error).
    std::optional<Entry> entryOf(const std::string& path, int* error) const;
    std::optional<FileStatus> statusOf(const std::string& path, int* error) const;
    bool isDirectory(const std::string& path) const;
    bool isGone(const std::string& path) const;
    // The screen-capture tag: true or false when it could be judged, no value after a permission error.
    std::optional<bool> screenshotTag(const std::string& path, const Entry& entry);
    void beginBatch();
    void endBatch();
    void scan(const std::string& dir, bool recentOnly);
    void reportAccess(const std::string& dir, Access a);
    bool isUnderRoot(const std::string& path) const;
    void trimKnown();

    const std::string root_;
    const std::string rootPrefix_;
    const UniqueFd rootFd_; // the root as it was at start
    const Clock& clock_;
    const Date started_;
    const Deliver deliver_;
    const CaptureFileReads reads_;
    const CaptureNameRule names_;
    std::unordered_map<std::string, Known> known_;
    std::unordered_map<std::string, Access> reportedAccess_;
    AccessMap changedAccess_;
    QList<CaptureFile> results_;
    std::optional<Problem> problem_;
    std::unordered_map<std::string, Date> pendingCreates_;
    std::unordered_map<std::string, Date> throttled_; // path -> end of its throttle window
    std::size_t unwatched_ = 0;
    std::size_t reportedUnwatched_ = 0;
    QString limitSetting_;
};

} // namespace kv
