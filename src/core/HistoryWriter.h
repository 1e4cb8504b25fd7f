#pragma once
// The history's serial writer: one background thread that encodes and writes history files in the
// order the jobs were handed over, and reports each job's outcome back on the owner's thread.
#include "platform/linux/OwnerOnlyFiles.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <cstddef>
#include <functional>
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

    // Starts the writer thread. The default starts it at low priority; tests pass one that leaves it
    // unstarted, as thread creation can fail under limits.
    using StartThread = std::function<void(QThread&)>;

    // `name` labels the thread. The report of each job is delivered, queued, on `this` object's thread.
    // When the thread could not be started, every job runs on the thread that hands it over.
    explicit HistoryWriter(const QString& name, QObject* parent = nullptr, const StartThread& start = {});
    // Finishes every job already handed over, then stops the thread.
    ~HistoryWriter() override;

    // Queues `job` and returns at once.
    void submit(Job job, Report report);
    // Runs `job` after every job queued before it and returns when it is written. The report still
    // arrives later, queued, like every other.
    void submitAndWait(Job job, Report report);

    // Writes one job's files in order (the work done on the thread).
    static Outcome write(const Job& job);

private:
    void post(Job job, Report report, Qt::ConnectionType how);
    void run(Job job, Report report);

    QThread thread_;
    QObject* worker_; // lives on thread_; deleted once the thread has ended
};

} // namespace kv
