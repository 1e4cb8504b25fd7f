#include "platform/ProcessReaper.h"

#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

void signalGroup(const SpawnedChild& child, int sig) {
    ::syscall(SYS_pidfd_send_signal, child.pidfd, sig, nullptr, 0);
    ::kill(-child.pid, sig);
}

// When the child has exited: ends what it left behind in its group, reaps it and closes its pidfd.
bool collect(const SpawnedChild& child) {
    pollfd exited{child.pidfd, POLLIN, 0};
    if (::poll(&exited, 1, 0) != 1) return false;
    signalGroup(child, SIGKILL); // the child is not reaped yet, so its group id is still its own
    pid_t reaped;
    while ((reaped = ::waitpid(child.pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped == 0) return false;
    ::close(child.pidfd);
    return true;
}

} // namespace

void ProcessReaper::releaseGroup(SpawnedChild child, Scheduler& scheduler, Micros killAfter) {
    if (child.pid <= 0) return;
    signalGroup(child, SIGTERM);
    if (collect(child)) return; // it had already ended
    ++pending;
    auto* exited = new QSocketNotifier(child.pidfd, QSocketNotifier::Read);
    QObject::connect(exited, &QSocketNotifier::activated, exited, [exited, child] {
        if (!collect(child)) return;
        exited->setEnabled(false);
        --pending;
        exited->deleteLater();
    });
    scheduler.after(killAfter, [exited, child] {
        if (exited->isEnabled()) signalGroup(child, SIGKILL); // not once reaped, even before the notifier is gone
    }, exited);
}

namespace {

// Waits until the child's pidfd is readable (it has exited) or `limit` has passed.
bool waitForExit(const SpawnedChild& child, Micros limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd exited{child.pidfd, POLLIN, 0};
        const int n = ::poll(&exited, 1, int(std::max<std::int64_t>(left.count(), 0)));
        if (n == 1) return true;
        if (n == 0 || (n < 0 && errno != EINTR)) return false;
    }
}

} // namespace

void ProcessReaper::endGroup(SpawnedChild child, Micros grace) {
    if (child.pid <= 0) return;
    signalGroup(child, SIGTERM);
    waitForExit(child, grace);
    signalGroup(child, SIGKILL); // the child is not reaped yet, so its group id is still its own
    if (waitForExit(child, Micros(1'000'000)) && collect(child)) return;
    releaseGroup(child, Scheduler::main(), Micros(0));
}

int ProcessReaper::pendingCount() { return pending; }

} // namespace kv
