#pragma once
// One-off blocking reads of the inspector (lsof runs and their parsing) on a pool of low-priority
// threads, their results handed back on the main thread.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace kv {

// Starts one task on the inspector's pool.
void startBackgroundTask(std::function<void()> task);

// Runs `work` on a background thread and calls `done` with its result on the main thread, unless
// `context` has been deleted by then (a closed window's view): the result is then dropped.
template <class Result>
void readInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    QPointer<QObject> guard(context);
    startBackgroundTask([guard, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // The guard is only read on the main thread, where the context lives and dies.
        QMetaObject::invokeMethod(
            app,
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard) done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

// Waits until every task started so far has ended (tests, and the end of the process).
void waitForBackgroundTasks();

} // namespace kv
