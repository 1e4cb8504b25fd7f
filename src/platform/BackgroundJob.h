#pragma once
// One blocking job on the global thread pool at low priority, its result handed back on the thread of
// a context object and dropped when that object is gone by then.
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
    QThreadPool::globalInstance()->start([work = std::move(work), relay, receiver = QPointer<QObject>(context),
                                          done = std::move(done)]() mutable {
        QThread* const worker = QThread::currentThread();
        const QThread::Priority before = worker->priority();
        worker->setPriority(QThread::LowPriority);
        auto result = work();
        worker->setPriority(before == QThread::InheritPriority ? QThread::NormalPriority : before);
        QMetaObject::invokeMethod(
            relay,
            [relay, receiver = std::move(receiver), done = std::move(done), result = std::move(result)]() {
                relay->deleteLater();
                if (receiver) done(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace kv
