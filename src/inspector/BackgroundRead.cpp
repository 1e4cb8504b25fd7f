#include "inspector/BackgroundRead.h"

#include "platform/linux/EventLoopRoom.h"

#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

namespace kv {

namespace {

QThreadPool& pool() {
    static QThreadPool* const instance = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *instance;
}

} // namespace

void startBackgroundTask(std::function<void()> task) {
    // A pool thread may have to be made, and one that cannot make its event loop ends the process:
    // out of descriptors, the task runs here (its own reads fail at once the same way).
    if (!roomForEventLoopThread()) {
        task();
        return;
    }
    pool().start([task = std::move(task)] {
        // Linux keeps normal threads at one scheduling priority: a higher nice value is what makes
        // this thread yield to the interface. Raising it is always allowed and the pool keeps it.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        task();
    });
}

void waitForBackgroundTasks() { pool().waitForDone(); }

} // namespace kv
