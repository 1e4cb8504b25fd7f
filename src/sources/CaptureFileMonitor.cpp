#include "sources/CaptureFileMonitor.h"

#include "platform/PlatformWords.h"
#include "sources/CaptureBatchWorker.h"
#include "sources/CaptureMonitorQueue.h"
#include "platform/PathText.h"
#include "platform/RealPath.h"
#include "platform/linux/EventLoopRoom.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

namespace {

// Opens and reads the folder once. A folder that can be listed but not entered does not let its
// files' metadata be read, so it is not reported readable.
CaptureFileMonitor::Access probeFolder(const QString& path) {
    using Access = CaptureFileMonitor::Access;
    DIR* d = ::opendir(pathBytes(path).c_str());
    if (!d) return errno == ENOENT ? Access::missing : Access::inaccessible;
    errno = 0;
    const bool failed = ::readdir(d) == nullptr && errno != 0;
    const bool enterable = ::faccessat(::dirfd(d), ".", X_OK, AT_EACCESS) == 0;
    ::closedir(d);
    return failed || !enterable ? Access::inaccessible : Access::readable;
}

} // namespace

QString toString(CaptureFileMonitor::Access a) {
    switch (a) {
    case CaptureFileMonitor::Access::unchecked: return QStringLiteral("Access unchecked");
    case CaptureFileMonitor::Access::readable: return QStringLiteral("Metadata accessible");
    case CaptureFileMonitor::Access::inaccessible: return QStringLiteral("Inaccessible");
    case CaptureFileMonitor::Access::missing: return QStringLiteral("Folder missing");
    }
    return {};
}

QString toString(CaptureFileMonitor::Problem p) {
    switch (p.kind) {
    case CaptureFileMonitor::Problem::rootMoved:
        return QStringLiteral("The watched folder moved or disappeared. Restart coverage.");
    case CaptureFileMonitor::Problem::dropped:
        return PlatformWords::captureGap();
    case CaptureFileMonitor::Problem::scanLimit:
        return QStringLiteral("A folder rescan reached its limit. Some existing files may be missing.");
    case CaptureFileMonitor::Problem::watchLimit:
        return PlatformWords::captureWatchLimit(p.unwatchedFolders, p.limitSetting);
    }
    return {};
}

CaptureFileMonitor::CaptureFileMonitor(const Clock& clock, Micros latency, SourceFactory sources, QObject* parent)
    : QObject(parent), clock_(clock), latency_(latency), sources_(std::move(sources)),
      names_(DesktopCaptureNames::installed()),
      generation_(QUuid::createUuid()) {
    queue_ = new CaptureMonitorQueue(clock_);
    queue_->moveToThread(&thread_);
    // Deleted on its own thread once the loop has stopped, so the watch ends where it ran.
    connect(&thread_, &QThread::finished, queue_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("app.kestravine.capture-files"));
    ensureThread();
}

bool CaptureFileMonitor::ensureThread() {
    if (thread_.isRunning()) return true;
    // The monitor thread runs an event loop, and one that cannot make its wake-up descriptor ends the
    // process: out of descriptors, watching waits for a later start.
    if (!roomForEventLoopThread()) return false;
    thread_.start(QThread::LowPriority);
    return thread_.isRunning();
}

CaptureFileMonitor::~CaptureFileMonitor() {
    // A walk of a large tree in progress returns at once, so quitting does not wait for it.
    if (interrupt_) interrupt_->store(true);
    thread_.quit();
    thread_.wait();
    // A thread that never ran cannot delete what lives on it.
    if (!thread_.isFinished()) delete queue_;
}

bool CaptureFileMonitor::start(const QUrl& root, const QList<WatchEvent>& recentHistory) {
    generation_ = QUuid::createUuid();
    const QUuid g = generation_;
    endSession();

    if (!ensureThread()) return false;
    const QString path = root.isLocalFile() ? root.toLocalFile() : root.toString();
    const auto resolvedPath = realPath(path);
    if (!resolvedPath) return false;
    const std::string resolved = pathBytes(*resolvedPath);
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;

    Deliver deliver = [this, g](QList<CaptureFile> files, AccessMap access, std::optional<Problem> problem) {
        QMetaObject::invokeMethod(
            this, [this, g, files = std::move(files), access = std::move(access), problem] {
                this->deliver(g, files, access, problem);
            },
            Qt::QueuedConnection);
    };
    auto worker = std::make_shared<CaptureBatchWorker>(resolved, recentHistory, std::move(deliver), clock_,
                                                       CaptureFileReads{}, names_);
    std::shared_ptr<FileEventSource> source = sources_ ? sources_() : nullptr;
    if (!source) return false;
    if (!source->start(resolved)) {
        generation_ = QUuid::createUuid();
        return false;
    }
    interrupt_ = std::make_shared<std::atomic<bool>>(false);
    source->setInterruptFlag(interrupt_);
    QMetaObject::invokeMethod(
        queue_, [q = queue_, source, worker, latency = latency_] { q->begin(source, worker, latency); },
        Qt::QueuedConnection);
    running_ = true;
    return true;
}

void CaptureFileMonitor::stop() {
    generation_ = QUuid::createUuid();
    endSession();
}

void CaptureFileMonitor::endSession() {
    if (!running_) return;
    running_ = false;
    // The stale watch stops walking at once and is closed when the monitor thread comes to it.
    interrupt_->store(true);
    QMetaObject::invokeMethod(queue_, [q = queue_] { q->end(); }, Qt::QueuedConnection);
}

void CaptureFileMonitor::checkAccess(const QString& path) {
    const QUuid g = generation_;
    QMetaObject::invokeMethod(
        queue_,
        [this, g, path] {
            const Access result = probeFolder(path);
            QMetaObject::invokeMethod(
                this, [this, g, path, result] {
                    if (generation_ == g && onAccess) onAccess(path, result);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CaptureFileMonitor::deliver(QUuid g, const QList<CaptureFile>& files, const AccessMap& access,
                                 std::optional<Problem> problem) {
    if (generation_ != g) return;
    for (auto it = access.cbegin(); it != access.cend(); ++it)
        if (onAccess) onAccess(it.key(), it.value());
    if (!files.isEmpty() && onEvents) onEvents(files);
    if (!problem) return;
    if (*problem == Problem::rootMoved) stop();
    if (onProblem) onProblem(*problem);
}

} // namespace kv
