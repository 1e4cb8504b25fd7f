#include "core/HistoryWriter.h"

#include "platform/linux/OwnerOnlyFiles.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv {

// The jobs handed over and not yet taken by the thread.
struct HistoryWriter::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;

    void serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (tasks.empty()) return; // stopping, with every job done
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

namespace {

bool startPlainThread(std::thread& thread, std::function<void()> body) {
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false; // no thread can be made now (a limit on threads or memory)
    }
}

} // namespace

HistoryWriter::HistoryWriter(const QString& name, QObject* parent, StartThread start)
    : QObject(parent), name_(name), start_(start ? std::move(start) : StartThread(&startPlainThread)),
      queue_(std::make_shared<Queue>()) {}

HistoryWriter::~HistoryWriter() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->changed.notify_one();
    // Every job already handed over is written before the thread ends.
    thread_.join();
}

bool HistoryWriter::ensureThread() {
    if (thread_.joinable()) return true;
    const QByteArray label = name_.toUtf8();
    return start_(thread_, [queue = queue_, label] {
        ::prctl(PR_SET_NAME, label.left(15).constData());
        // Linux keeps normal threads at one scheduling priority: a higher nice value is what makes
        // this thread yield to the interface.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        queue->serve();
    });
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

void HistoryWriter::run(const Job& job, const Report& report, const std::function<void()>& hook) {
    if (hook) hook();
    const Outcome out = write(job);
    // The owner waits for the thread before it goes away, so `this` is alive while posting; a report
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(this, [report, out] { if (report) report(out); },
                              Qt::QueuedConnection);
}

void HistoryWriter::submit(Job job, Report report) {
    // A thread that cannot be made would hold the job for ever: the job is written here instead and
    // reported as usual.
    if (!ensureThread()) {
        run(job, report, jobHook_);
        return;
    }
    {
        std::lock_guard lock(queue_->mutex);
        queue_->tasks.push_back([this, job = std::move(job), report = std::move(report), hook = jobHook_] {
            run(job, report, hook);
        });
    }
    queue_->changed.notify_one();
}

void HistoryWriter::perform(std::function<void()> task) {
    if (!ensureThread()) {
        task();
        return;
    }
    {
        std::lock_guard lock(queue_->mutex);
        queue_->tasks.push_back(std::move(task));
    }
    queue_->changed.notify_one();
}

void HistoryWriter::submitAndWait(Job job, Report report) {
    if (!ensureThread()) {
        run(job, report, jobHook_);
        return;
    }
    std::promise<void> written;
    std::future<void> done = written.get_future();
    {
        std::lock_guard lock(queue_->mutex);
        queue_->tasks.push_back([this, &written, job = std::move(job), report = std::move(report), hook = jobHook_] {
            run(job, report, hook);
            written.set_value();
        });
    }
    queue_->changed.notify_one();
    done.wait();
}

} // namespace kv
