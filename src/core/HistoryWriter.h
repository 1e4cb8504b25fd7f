#pragma once
// The history's serial writer: one background thread that encodes and writes history files in the
// order the jobs were handed over, and reports each job's outcome back on the owner's thread.
//
// The thread is a plain one, with no event loop: it needs no descriptor of its own, so a process out
// of descriptors can still make it, and a thread that cannot be made only moves the job (see below).
#include "platform/linux/OwnerOnlyFiles.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kv {

class HistoryWriter final : public QObject {
    Q_OBJECT
public:
    // One file of a job: where it goes and how its bytes are made, on the writer thread, from copies
    // only. `write` hands them to the file as it makes them (platform/linux/OwnerOnlyFiles.h); a
    // write that answers false (encoding failed) counts as a failed write.
    struct File {
        QString path;
        ByteSource write;
    };
    // The files of a job are written in order; the first failure stops the job.
    using Job = std::vector<File>;
    struct Outcome {
        std::size_t written = 0; // the first `written` files of the job were saved
        bool failed = false;     // the file after them failed (the rest were not tried)
    };
    using Report = std::function<void(const Outcome&)>;

    // Makes the writer thread (a plain thread at low priority); tests pass one that fails. Nothing
    // started when it answers false.
    using StartThread = std::function<bool(std::thread&, std::function<void()>)>;

    // `name` labels the thread. The report of each job is delivered, queued, on `this` object's thread.
    // The thread is made with the first job; while it cannot be made, every job runs on the thread
    // that hands it over, and the next job tries again.
    explicit HistoryWriter(const QString& name, QObject* parent = nullptr, StartThread start = {});
    // Finishes every job already handed over, then stops the thread.
    ~HistoryWriter() override;

    // Queues `job` and returns at once.
    void submit(Job job, Report report);
    // Runs `job` after every job queued before it and returns when it is written. The report still
    // arrives later, queued, like every other.
    void submitAndWait(Job job, Report report);
    // Runs `task` on the writer thread in turn with the jobs, with no report (work the jobs after it
    // build on). Without a thread, it runs here and now, as jobs do.
    void perform(std::function<void()> task);

    // Writes one job's files in order (the work done on the thread).
    static Outcome write(const Job& job);

    // Whether the writer thread runs.
    bool threadRunning() const { return thread_.joinable(); }

    // Runs on the writer thread before each job handed over after this call (tests hold or slow the
    // writer with it).
    void setJobHook(std::function<void()> hook) { jobHook_ = std::move(hook); }

private:
    struct Queue;

    bool ensureThread();
    void run(const Job& job, const Report& report, const std::function<void()>& hook);

    QString name_;
    StartThread start_;
    std::function<void()> jobHook_;
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

} // namespace kv
