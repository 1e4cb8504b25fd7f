/*
 * Passes calls on to the file monitor it owns and hands the monitor's reports to its own
 * callbacks.
 */
#include "core/CaptureFileWatch.h"

#include <QUrl>

namespace kv {

CaptureFileWatch::CaptureFileWatch(std::unique_ptr<CaptureFileMonitor> monitor) : monitor_(std::move(monitor)) {
    // The callback is looked up at each report, so it can be set after construction; while unset,
    // reports are dropped.
    monitor_->onEvents = [this](const QList<CaptureFile>& files) { if (onEvents) onEvents(files); };
    monitor_->onAccess = [this](const QString& path, Access access) { if (onAccess) onAccess(path, access); };
    monitor_->onProblem = [this](Problem problem) { if (onProblem) onProblem(problem); };
}

bool CaptureFileWatch::start(const QString& root, const QList<WatchEvent>& recentHistory) {
    return monitor_->start(QUrl::fromLocalFile(root), recentHistory);
}

} // namespace kv
