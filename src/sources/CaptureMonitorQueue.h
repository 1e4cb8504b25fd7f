#pragma once
// The capture monitor's serial queue: one object living on the monitor thread that holds the running
// watch (the file-event source and its batch worker) and runs every job submitted to it in order.
#include "platform/Clock.h"
#include "platform/FileEventSource.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kv {

class CaptureBatchWorker;

class CaptureMonitorQueue final : public QObject {
    Q_OBJECT
public:
    explicit CaptureMonitorQueue(const Clock& clock);
    ~CaptureMonitorQueue() override;

    // On the monitor thread: runs the source, hands its batches to the worker, then discovers the
    // root's top-level folders. Replaces any earlier watch.
    void begin(std::shared_ptr<FileEventSource> source, std::shared_ptr<CaptureBatchWorker> worker, Micros latency);
    // On the monitor thread: ends the running watch, if any.
    void end();

private:
    void armWake();

    const Clock& clock_;
    std::shared_ptr<FileEventSource> source_;
    std::shared_ptr<CaptureBatchWorker> worker_;
    QTimer wakeTimer_;
};

} // namespace kv
