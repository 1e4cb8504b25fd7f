#include "core/HistoryWriter.h"

#include "platform/linux/OwnerOnlyFiles.h"

#include <QPointer>

namespace kv {

HistoryWriter::HistoryWriter(const QString& name, QObject* parent, const StartThread& start)
    : QObject(parent), worker_(new QObject) {
    thread_.setObjectName(name);
    worker_->moveToThread(&thread_);
    if (start) start(thread_);
    else thread_.start(QThread::LowPriority);
}

HistoryWriter::~HistoryWriter() {
    // Queued behind every job already handed over, so those are all written before the thread stops.
    QThread* thread = &thread_;
    QMetaObject::invokeMethod(worker_, [thread] { thread->quit(); }, Qt::QueuedConnection);
    thread_.wait();
    // The thread has ended, so nothing runs on the worker any more.
    delete worker_;
}

HistoryWriter::Outcome HistoryWriter::write(const Job& job) {
    Outcome out;
    for (const File& f : job) {
        if (!f.write || !writeOwnerOnlyFile(f.path, f.write)) {
            out.failed = true;
            break;
        }
        ++out.written;
    }
    return out;
}

void HistoryWriter::run(Job job, Report report) {
    const Outcome out = write(job);
    // The owner waits for this thread before it goes away, so `this` is alive while posting; a report
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(this, [report = std::move(report), out] { if (report) report(out); },
                              Qt::QueuedConnection);
}

void HistoryWriter::submit(Job job, Report report) {
    post(std::move(job), std::move(report), Qt::QueuedConnection);
}

void HistoryWriter::submitAndWait(Job job, Report report) {
    post(std::move(job), std::move(report), Qt::BlockingQueuedConnection);
}

void HistoryWriter::post(Job job, Report report, Qt::ConnectionType how) {
    // A thread that never started would hold the job for ever, and a caller waiting for it would hang
    // (at quitting, before sleep): the job is written here instead and reported as usual.
    if (!thread_.isRunning()) {
        run(std::move(job), std::move(report));
        return;
    }
    QMetaObject::invokeMethod(
        worker_, [this, job = std::move(job), report = std::move(report)]() mutable {
            run(std::move(job), std::move(report));
        },
        how);
}

} // namespace kv
