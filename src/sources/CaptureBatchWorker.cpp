/*
 * Turns file events below one root folder into reports of screenshots and recordings that were
 * created, modified, renamed or deleted. process() sorts a batch's events, inspect() looks at one
 * file on disk and decides whether to report it, and scan() feeds inspect() from a whole folder.
 * Known captures are kept by path with their file identity, which tells a move from a new file.
 * Findings gather in shared fields between beginBatch() and endBatch(), which delivers them
 * together. Changes of growing recordings may be put off until wake().
 */
#include "sources/CaptureBatchWorker.h"

#include "platform/BeneathRoot.h"
#include "platform/ChildPath.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"
#include "platform/PropertyList.h"
#include "platform/ScreenCaptureTag.h"
#include "sources/CaptureClassifier.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace kv {

namespace {

namespace F = FileEventFlag;
using Change = CaptureFile::Change;
using Class = CaptureClassifier::ExtensionClass;

// A file event with none of these bits is dropped before its extension is read.
constexpr std::uint32_t kFileChanges = 0x9F00;
// Either flag is just a hint that the path is gone; the disk is asked before a loss is reported.
constexpr std::uint32_t kGone = F::itemRemoved | F::itemRenamed;

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string parentPath(const std::string& p) {
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string lastComponent(const std::string& p) {
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

QString decoded(const std::string& p) { return pathText(p); }

// The lower-cased extension, from the last component alone: most events of a busy tree are for
// files of no interest, and this is all they cost.
QString extensionOf(const std::string& p) {
    const auto slash = p.rfind('/');
    return CaptureClassifier::lowercaseExtension(pathText(slash == std::string::npos ? p : std::string_view(p).substr(slash + 1)));
}

bool isPermissionError(int err) { return err == EACCES || err == EPERM; }

} // namespace

CaptureBatchWorker::CaptureBatchWorker(std::string root, const QList<WatchEvent>& recentHistory, Deliver deliver,
                                       const Clock& clock, CaptureFileReads reads,
                                       CaptureNameRule names)
    : root_(std::move(root)), rootPrefix_(root_ == "/" ? "/" : root_ + "/"), rootFd_(openRootFolder(root_)),
      clock_(clock), started_(clock.now()),
      deliver_(std::move(deliver)), reads_(std::move(reads)), names_(std::move(names)) {
    // Oldest first, so that the newest event of a path is the one that stays.
    for (auto it = recentHistory.crbegin(); it != recentHistory.crend(); ++it) {
        if (!it->captureFile) continue;
        const CaptureFile& f = *it->captureFile;
        const std::string path = pathBytes(f.path);
        if (!isUnderRoot(path)) continue;
        // Following a rename leaves one entry per file, under its latest path.
        if (f.previousPath) known_.erase(pathBytes(*f.previousPath));
        if (f.change == Change::deleted) known_.erase(path);
        else known_[path] = Known{f, std::string(), it->start};
    }
}

// Comparing with the slash included keeps "/data/ab" out of the root "/data/a". For the root "/"
// the prefix is "/" itself.
bool CaptureBatchWorker::isUnderRoot(const std::string& path) const {
    return path == root_ || path.compare(0, rootPrefix_.size(), rootPrefix_) == 0;
}

// Splits a path into an open descriptor of its folder and the last name: "a/b.png" below the root
// gives folder "a" and name "b.png". Later reads through the descriptor stay in that same folder
// even if its path is replaced meanwhile. The root itself has no entry. Failures other than a
// refused permission are reported as ENOENT.
std::optional<CaptureBatchWorker::Entry> CaptureBatchWorker::entryOf(const std::string& path, int* error) const {
    *error = ENOENT;
    if (path == root_ || !isUnderRoot(path)) return std::nullopt;
    const std::string_view rel = relativeTo(root_, path);
    const std::size_t slash = rel.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : rel.substr(0, slash);
    int err = 0;
    UniqueFd fd = openBeneath(rootFd_.get(), folder, O_PATH, &err);
    if (!fd) {
        // Gone, or reached only through a link that may lead anywhere: either way not here any more.
        if (isPermissionError(err)) *error = err;
        return std::nullopt;
    }
    *error = 0;
    return Entry{std::move(fd), std::string(slash == std::string_view::npos ? rel : rel.substr(slash + 1))};
}

std::optional<FileStatus> CaptureBatchWorker::statusOf(const std::string& path, int* error) const {
    const auto entry = entryOf(path, error);
    return entry ? fileStatusAt(entry->folder.get(), entry->name, error) : std::nullopt;
}

bool CaptureBatchWorker::isDirectory(const std::string& path) const {
    int err = 0;
    const auto st = statusOf(path, &err);
    return st && st->type == FileStatus::Type::directory;
}

// A refused permission does not count as gone, so a folder that becomes unreadable does not make
// its captures look deleted.
bool CaptureBatchWorker::isGone(const std::string& path) const {
    int err = 0;
    return !statusOf(path, &err) && err == ENOENT;
}

// process() and wake() both start here; findings left from the previous batch would otherwise be
// delivered twice.
void CaptureBatchWorker::beginBatch() {
    results_.clear();
    changedAccess_.clear();
    problem_.reset();
}

// Delivers once per batch, and not at all when there is nothing to tell.
void CaptureBatchWorker::endBatch() {
    trimKnown();
    if (!results_.isEmpty() || !changedAccess_.isEmpty() || problem_) deliver_(results_, changedAccess_, problem_);
}

// Handles the events in order but holds back losses in `vanished` until all have been seen. A move
// shows up as a loss at one path and a find at another, and the find has to be inspected first to
// be matched with its source.
void CaptureBatchWorker::process(const FileEventBatch& batch) {
    beginBatch();
    // A file that was created but never recognised is forgotten after kPendingLife.
    if (!pendingCreates_.empty()) {
        const Date oldest = clock_.now() - kPendingLife;
        std::erase_if(pendingCreates_, [&](const auto& e) { return e.second < oldest; });
    }
    std::vector<std::pair<std::string, Change>> vanished;
    std::optional<std::unordered_set<std::string>> batchPaths;

    for (const FileEvent& event : batch) {
        const std::string& p = event.path;
        const std::uint32_t f = event.flags;
        if (!isUnderRoot(p)) continue;
        // Once the root has moved, the paths no longer mean anything: what was gathered so far
        // goes out with the problem, and the rest of the batch is dropped.
        if (f & F::rootChanged) {
            deliver_(results_, changedAccess_, Problem::rootMoved);
            return;
        }
        if (f & F::mustScanSubDirs) {
            // While folders are left unwatched, a gap is that limit's doing; otherwise events were lost.
            problem_ = unwatched_ ? Problem(Problem::watchLimit, unwatched_, limitSetting_) : Problem(Problem::dropped);
            scan(p, true);
        }
        if (f & F::itemIsSymlink) continue;
        if (f & F::itemIsDir) {
            // Just visible folders directly below the root are announced here; their access is not
            // known yet.
            if ((f & F::itemCreated) && parentPath(p) == root_ && isDirectory(p) && !lastComponent(p).starts_with('.'))
                reportAccess(p, Access::unchecked);
            if ((f & F::itemRenamed) && isDirectory(p)) {
                scan(p, false); // a folder moved into place under this name
            } else if ((f & kGone) && !known_.empty()) {
                // With the slash, "/r/a" does not take the files of "/r/ab" along.
                const std::string prefix = p + "/";
                for (const auto& [key, k] : known_)
                    if (key.starts_with(prefix))
                        vanished.emplace_back(key, (f & F::itemRemoved) ? Change::deleted : Change::renamed);
            }
            continue;
        }
        // An event not marked as a file's still counts when its path is a known capture.
        if (!(f & F::itemIsFile) && !known_.count(p)) continue;
        if (!(f & kFileChanges)) continue;
        const QString ext = extensionOf(p);
        // Whether a file of another type is worth a look is inspect's judgement, as for a scan.
        const bool rename = f & F::itemRenamed;
        // Rename wins over creation when an event carries both flags; atomicSave keeps the trace
        // of the creation for inspect().
        const Change change = rename ? Change::renamed : (f & F::itemCreated) ? Change::created : Change::modified;
        bool atomicSave = false;
        if (rename) {
            if (f & F::itemCreated) {
                atomicSave = true;
            } else {
                // Built on the first rename that needs it and reused for the rest of the batch.
                if (!batchPaths) {
                    batchPaths.emplace();
                    for (const FileEvent& e : batch) batchPaths->insert(e.path);
                }
                const std::string parent = parentPath(p);
                // A save through a hidden temporary file leaves both names in the batch: for
                // "/r/a.png" the set is asked for "/r/.a.png". The root folder is replaced by
                // nothing, so "/a.png" asks for "/.a.png" without a double slash.
                atomicSave = batchPaths->count((parent == "/" ? "" : parent) + "/." + lastComponent(p)) != 0;
            }
        }
        const bool exists = inspect(p, change, ext, atomicSave);
        if (!exists && (f & kGone)) vanished.emplace_back(p, (f & F::itemRemoved) ? Change::deleted : Change::renamed);
    }

    // The count of unwatched folders is told when it changes, not with every batch.
    if (unwatched_ != reportedUnwatched_) {
        reportedUnwatched_ = unwatched_;
        // Down to none: told too, so that the note of the limit goes (another problem of the batch stays).
        if (unwatched_ || !problem_) problem_ = Problem(Problem::watchLimit, unwatched_, limitSetting_);
    }

    // Each loss is checked again now. A path that exists again is left alone, and one that
    // inspect() matched as the source of a move, or that is listed twice, is no longer in known_.
    for (const auto& [q, c] : vanished) {
        if (!isGone(q)) continue;
        auto it = known_.find(q);
        if (it == known_.end()) continue;
        CaptureFile copy = it->second.file;
        copy.change = c;
        copy.previousPath.reset();
        results_.push_back(copy);
        known_.erase(it);
        throttled_.erase(q);
    }
    endBatch();
}

// Keeps the kMaxKnown captures reported most recently. Put-off changes of the dropped ones go too,
// as wake() would have no record to compare them with.
void CaptureBatchWorker::trimKnown() {
    if (known_.size() <= kMaxKnown) return;
    std::vector<std::pair<std::string, Known>> entries(known_.begin(), known_.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second.lastReported > b.second.lastReported; });
    entries.resize(kMaxKnown);
    known_.clear();
    for (auto& [path, k] : entries) known_.emplace(std::move(path), std::move(k));
    std::erase_if(throttled_, [&](const auto& t) { return !known_.count(t.first); });
}

// Walks a folder tree and passes its entries to inspect(). With `recentOnly`, after lost events,
// files modified longer than kRescanAge ago are passed over; otherwise everything counts as
// renamed into place.
void CaptureBatchWorker::scan(const std::string& dir, bool recentOnly) {
    // Opened below the root without following links, each folder below by its descriptor, so a
    // folder swapped for a link meanwhile is not entered.
    int err = 0;
    UniqueFd top = openBeneath(rootFd_.get(), relativeTo(root_, dir), O_RDONLY, &err);
    if (!top) {
        if (isPermissionError(err)) reportAccess(dir, Access::inaccessible);
        return;
    }
    struct Open {
        DIR* handle;
        std::string path;
    };
    std::vector<Open> stack;
    const auto push = [&](UniqueFd fd, const std::string& path) {
        if (DIR* d = ::fdopendir(fd.get())) {
            // The directory handle owns the descriptor from here. When fdopendir() fails, the
            // descriptor is still closed by its UniqueFd.
            fd.release();
            stack.push_back({d, path});
        }
    };
    push(std::move(top), dir);
    const Date now = clock_.now();
    int handled = 0;
    // Depth first, each folder's entries read as it is met, a folder's contents right after the folder.
    while (!stack.empty()) {
        const dirent* entry = ::readdir(stack.back().handle);
        if (!entry) {
            ::closedir(stack.back().handle);
            stack.pop_back();
            continue;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // Checked when a further entry turns up, so a tree of exactly kMaxScanEntries entries is
        // scanned without a problem being reported.
        if (handled == kMaxScanEntries) {
            problem_ = Problem::scanLimit;
            break;
        }
        ++handled;
        const int parent = ::dirfd(stack.back().handle);
        const std::string q = childPath(stack.back().path, entry->d_name);
        const auto st = fileStatusAt(parent, entry->d_name);
        const bool folder = st && st->type == FileStatus::Type::directory;
        const QString ext = extensionOf(q);
        if (!recentOnly) {
            inspect(q, Change::renamed, ext, false);
        } else if (!st || !st->modified || now - *st->modified <= kRescanAge) {
            inspect(q, Change::modified, ext, false);
        }
        if (folder) {
            UniqueFd sub(::openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub) push(std::move(sub), q);
            else if (isPermissionError(errno)) reportAccess(q, Access::inaccessible);
        }
    }
    // Handles remain here when the limit ended the walk early.
    for (Open& o : stack) ::closedir(o.handle);
}

void CaptureBatchWorker::discoverTopLevelFolders() {
    // Opening "." gives a separate descriptor for reading, so closedir() leaves rootFd_ open.
    UniqueFd fd(::openat(rootFd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* d = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!d) return;
    fd.release();
    AccessMap found;
    while (const dirent* entry = ::readdir(d)) {
        if (found.size() == kMaxTopLevelFolders) break;
        if (entry->d_name[0] == '.') continue; // hidden files, "." and ".." alike
        const auto st = fileStatusAt(::dirfd(d), entry->d_name);
        if (st && st->type == FileStatus::Type::directory) found.insert(decoded(childPath(root_, entry->d_name)), Access::unchecked);
    }
    ::closedir(d);
    // Delivered directly, outside any batch, even when no folder was found.
    deliver_({}, found, std::nullopt);
}

// Tells a folder's access when it differs from what was last told. The record is bounded: once it
// holds kMaxFolders folders, nothing more is reported.
void CaptureBatchWorker::reportAccess(const std::string& dir, Access a) {
    auto it = reportedAccess_.find(dir);
    if (it != reportedAccess_.end() && it->second == a) return;
    if (reportedAccess_.size() >= kMaxFolders) return;
    reportedAccess_[dir] = a;
    changedAccess_.insert(decoded(dir), a);
}

// None means that permission was refused and the question stays open. Any other read error, an
// empty value or one that is not a boolean counts as not tagged.
std::optional<bool> CaptureBatchWorker::screenshotTag(const std::string& path, const Entry& entry) {
    const ScreenCaptureTagRead read = reads_.tag(entry.folder.get(), entry.name);
    if (read.error) {
        if (isPermissionError(read.error)) {
            reportAccess(parentPath(path), Access::inaccessible);
            return std::nullopt;
        }
        return false;
    }
    if (read.value.isEmpty()) return false;
    return propertyListBoolean(read.value).value_or(false);
}

// Returns false when the file's status cannot be read, which lets process() consider it vanished;
// every other outcome is true, reported or not. The cheap tests on the name come first, then the
// status, then the tag.
bool CaptureBatchWorker::inspect(const std::string& p, Change c, const QString& savedExtension, bool atomicSave) {
    std::optional<Known> e;
    // A copy, because the entry may be erased or overwritten below while its old values are still
    // needed.
    if (auto it = known_.find(p); it != known_.end()) e = it->second;
    QString ext = savedExtension;
    Class cls = CaptureClassifier::classOf(ext);
    // Some translations of the tools' names put words after the format ("….png থেকে স্ক্রিনশট"):
    // the file is of the format its name holds.
    if (cls == Class::other && names_.hasInnerFormats()) {
        const QString name = decoded(p);
        if (QString f = names_.screenshotFormat(name); !f.isEmpty()) ext = f;
        else ext = names_.screencastFormat(name);
        if (!ext.isEmpty()) cls = CaptureClassifier::classOf(ext);
        else ext = savedExtension;
    }
    // Leaves without touching the disk, unless the path is known or a rename might have brought a
    // known capture here under another extension.
    if (cls == Class::other && !e && !(c == Change::renamed && !known_.empty())) return true;

    int err = 0;
    const auto entry = entryOf(p, &err);
    const auto st = entry ? reads_.status(entry->folder.get(), entry->name, &err) : std::nullopt;
    if (!st) {
        if (isPermissionError(err)) reportAccess(parentPath(p), Access::inaccessible);
        return false;
    }
    if (st->type != FileStatus::Type::regular) return true;

    // The file this one was renamed from: a known file with the same identity whose path is gone.
    std::optional<std::string> source;
    if (c == Change::renamed) {
        for (const auto& [key, k] : known_) {
            if (key == p || k.identity != st->identity) continue;
            // A second hard link has the same identity too, but then the first path still exists
            // and the file was not moved.
            if (isGone(key)) {
                source = key;
                break;
            }
        }
    }
    // What the file was before: the record of this path, or else that of the path it came from.
    std::optional<Known> r = e;
    if (!r && source) r = known_.at(*source);
    if (cls == Class::other && !r) return true;

    const std::optional<bool> tag = screenshotTag(p, *entry);
    if (!tag) return true;

    const QString name = decoded(p);
    // Named like the system's screen recordings, or like the desktop tools' screencasts.
    const auto recordingName = [&] {
        return CaptureClassifier::isRecognizableRecordingName(name) || names_.isScreencastName(name);
    };
    CaptureFile record;
    // The same file keeps its kind and evidence, so a screenshot renamed to something
    // unrecognisable stays a screenshot. Otherwise the tag decides before the name does.
    if (r && r->identity == st->identity) {
        record.kind = r->file.kind;
        record.evidence = r->file.evidence;
    } else if (*tag) {
        record.kind = cls == Class::movie ? CaptureFile::Kind::recording : CaptureFile::Kind::screenshot;
        record.evidence = CaptureFile::kTagEvidence;
    } else if (cls == Class::movie && recordingName() && st->size > 0) {
        record.kind = CaptureFile::Kind::recording;
        record.evidence = CaptureFile::kNameEvidence;
    } else if (names_.isScreenshotName(name) && st->size > 0) {
        record.kind = CaptureFile::Kind::screenshot;
        record.evidence = CaptureFile::kScreenshotNameEvidence;
    } else {
        // The path now holds something that is not a capture, so the old record must not vouch for
        // it.
        if (e) {
            known_.erase(p);
            throttled_.erase(p);
        }
        const bool candidate = cls == Class::image || (cls == Class::movie && recordingName());
        // Remembers a file created before it can be recognised. An image created with 0 bytes is
        // noted here; when a later modification makes it recognisable, it is reported as created
        // instead of modified.
        if (c == Change::created && candidate && pendingCreates_.size() < kMaxPending)
            pendingCreates_[p] = clock_.now();
        return true;
    }

    const Date now = clock_.now();
    const bool wasPending = pendingCreates_.erase(p) != 0;
    const bool fresh = CaptureClassifier::isFresh(st->created, started_, now);
    const bool sameFile = e && e->identity == st->identity;
    Change k = c;
    // The change reported can differ from the event's: a pending file's modification is its
    // creation, a known file with the same identity is modified whatever the event said, and a
    // fresh file renamed into place by a save, with no known source, is created.
    if (wasPending && c == Change::modified) k = Change::created;
    else if (e) k = sameFile ? Change::modified : c;
    else k = (atomicSave && fresh && !source) ? Change::created : c;

    record.change = k;
    record.path = name;
    if (source) record.previousPath = decoded(*source);
    record.createdAt = st->created;
    record.modifiedAt = st->modified;
    record.fileType = CaptureFile::fileTypeFor(ext);
    record.byteCount = st->size;

    // Forgetting the source here keeps process() from reporting the old path as a loss as well.
    if (source) {
        known_.erase(*source);
        throttled_.erase(*source);
    }
    if (sameFile) {
        if (k != Change::modified) return true;
        // Same time and size as last reported: a repeated event, with nothing to tell.
        if (record.modifiedAt == e->file.modifiedAt && record.byteCount == e->file.byteCount) return true;
        // A recording grows constantly, so its changes are spaced. The first modification after a
        // creation goes out at once; one that follows a report at time t within kGrowthThrottle is
        // put off to t + kGrowthThrottle.
        if (record.kind == CaptureFile::Kind::recording && e->file.change == Change::modified &&
            now - e->lastReported < kGrowthThrottle) {
            throttled_[p] = e->lastReported + kGrowthThrottle;
            return true;
        }
    }
    // Getting this far proves the folder readable, which replaces an earlier report that it was
    // not.
    reportAccess(parentPath(p), Access::readable);
    // The time stored here starts the next throttle interval and ranks the entry in trimKnown().
    known_[p] = Known{record, st->identity, now};
    throttled_.erase(p);
    results_.push_back(record);
    return true;
}

// The earliest put-off change, or none. process() and wake() both alter the list, so the answer
// holds until either runs again.
std::optional<Date> CaptureBatchWorker::nextWake() const {
    std::optional<Date> next;
    for (const auto& [path, due] : throttled_)
        if (!next || due < *next) next = due;
    return next;
}

void CaptureBatchWorker::wake() {
    beginBatch();
    const Date now = clock_.now();
    // Collected first, because inspect() changes throttled_ and would upset a loop over it.
    std::vector<std::string> due;
    for (const auto& [path, at] : throttled_)
        if (at <= now) due.push_back(path);
    for (const std::string& p : due) {
        // Removed before the inspection, which may put the path off again.
        throttled_.erase(p);
        if (known_.count(p)) inspect(p, Change::modified, extensionOf(p), false);
    }
    endBatch();
}

} // namespace kv
