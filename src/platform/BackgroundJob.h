#pragma once
// One blocking job on the global thread pool at low priority, its result handed back on the thread of
// a context object and dropped when that object is gone by then.
#include "platform/linux/EventLoopRoom.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace kv {

// Runs `work()` on a pool thread, then `done(result)` on `context`'s thread, unless `context` has been
// destroyed meanwhile. The result must be copyable.
template <class Work, class Done>
void runInBackground(QObject* context, Work work, Done done) {
    // The answer travels through a relay made here, on the context's thread, and deleted by the
    // delivery; the context itself is only ever looked at on its own thread.
    auto* relay = new QObject;
    if (context) relay->moveToThread(context->thread());
    auto job = [work = std::move(work), relay, receiver = QPointer<QObject>(context),
                done = std::move(done)](bool pooled) mutable {
        QThread* const worker = QThread::currentThread();
        const QThread::Priority before = worker->priority();
        if (pooled) worker->setPriority(QThread::LowPriority);
        auto result = work();
        if (pooled) worker->setPriority(before == QThread::InheritPriority ? QThread::NormalPriority : before);
        QMetaObject::invokeMethod(
            relay,
            [relay, receiver = std::move(receiver), done = std::move(done), result = std::move(result)]() {
                relay->deleteLater();
                if (receiver) done(result);
            },
            Qt::QueuedConnection);
    };
    // A pool thread may have to be made, and one that cannot make its event loop ends the process:
    // out of descriptors, the job runs here, and its result still arrives later, queued.
    if (!roomForEventLoopThread()) {
        job(false);
        return;
    }
    QThreadPool::globalInstance()->start([job = std::move(job)]() mutable { job(true); });
}

} // namespace kv
