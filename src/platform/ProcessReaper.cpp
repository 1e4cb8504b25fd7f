#include "platform/ProcessReaper.h"

#include <QProcess>

namespace kv {

namespace {
int pending = 0;
} // namespace

void ProcessReaper::release(QProcess* process, Scheduler& scheduler, Micros killAfter) {
    if (!process) return;
    process->closeReadChannel(QProcess::StandardOutput);
    process->closeReadChannel(QProcess::StandardError);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    ++pending;
    QObject::connect(process, &QProcess::finished, process, [process] {
        --pending;
        process->deleteLater();
    });
    process->terminate();
    scheduler.after(killAfter, [process] { process->kill(); }, process);
}

int ProcessReaper::pendingCount() { return pending; }

} // namespace kv
