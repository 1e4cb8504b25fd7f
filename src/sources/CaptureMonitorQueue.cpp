/*
 * Passes batches from a running file-event source to its worker and, after each one, sets a
 * single-shot timer to the worker's next wake time. The timer wakes the worker and arms itself
 * again. That chain rests when the worker names no next time, and it stops when the watch ends.
 */
#include "sources/CaptureMonitorQueue.h"

#include "sources/CaptureBatchWorker.h"

namespace kv {

CaptureMonitorQueue::CaptureMonitorQueue(const Clock& clock) : clock_(clock), wakeTimer_(this) {
    wakeTimer_.setSingleShot(true);
    wakeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&wakeTimer_, &QTimer::timeout, this, [this] {
        if (!worker_) return;
        worker_->wake();
        armWake();
    });
}

CaptureMonitorQueue::~CaptureMonitorQueue() { end(); }

void CaptureMonitorQueue::begin(std::shared_ptr<FileEventSource> source, std::shared_ptr<CaptureBatchWorker> worker,
                                Micros latency) {
    end();
    // Already stale (restarted or stopped since): closed at once, not walked.
    if (source->interrupted()) return;
    source_ = std::move(source);
    worker_ = std::move(worker);
    // Plain pointers, so that this callback doesn't itself keep the source or the worker alive
    // after end().
    CaptureBatchWorker* w = worker_.get();
    const FileEventSource* s = source_.get();
    source_->run(latency, [this, w, s](FileEventBatch batch) {
        w->setUnwatchedFolders(s->unwatchedFolders(), s->watchLimitSetting());
        w->process(batch);
        armWake();
    });
    worker_->discoverTopLevelFolders();
}

void CaptureMonitorQueue::end() {
    wakeTimer_.stop();
    source_.reset(); // the source goes first: it calls into the worker
    worker_.reset();
}

void CaptureMonitorQueue::armWake() {
    const std::optional<Date> next = worker_ ? worker_->nextWake() : std::nullopt;
    if (!next) {
        wakeTimer_.stop();
        return;
    }
    // Rounded up so the timer isn't set short of the due time: 1.2 ms left becomes 2 ms. A time
    // already past gives 0.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(Micros(0), *next - clock_.now()));
    wakeTimer_.start(delay);
}

} // namespace kv
