/*
 * Finds this process's children by scanning the process file system, then reaps or ends them. Both
 * reaping functions start from a fresh childProcesses() list and collect a child through reaped(),
 * which never blocks. No list is kept between calls, so children handed over later are only seen
 * by scanning again.
 */
#include "platform/linux/AdoptedChildren.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(20);

// Signals `pid`, and its group when it leads one. Only ever a child not yet reaped, whose id (and so
// its group's) no other process can have taken.
void signalChild(pid_t pid, int sig) {
    ::kill(pid, sig);
    if (::getpgid(pid) == pid) ::kill(-pid, sig);
}

// Reaps `pid` when it has ended.
bool reaped(pid_t pid) {
    pid_t r;
    while ((r = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    // ECHILD counts as reaped: there is nothing left to wait for, and callers would otherwise keep
    // waiting for this pid. A child still running gives 0, hence false.
    return r == pid || (r < 0 && errno == ECHILD);
}

} // namespace

bool becomeChildReaper() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

std::vector<ChildProcess> childProcesses(const char* procRoot) {
    std::vector<ChildProcess> children;
    const pid_t self = ::getpid();
    const QString root = QString::fromLocal8Bit(procRoot);
    for (const QString& entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid <= 0) continue;
        QFile stat(root + QLatin1Char('/') + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue; // ended meanwhile
        // After the command: state, parent, process group, session.
        const QByteArray text = stat.read(4096);
        // The command name may itself hold spaces and parentheses, so fields are counted from the
        // last ")": "42 (a) b) S 7 42 42" leaves "S 7 42 42", with parent 7 and session 42.
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> f = text.mid(close + 1).simplified().split(' ');
        if (f.size() < 4 || f[1].toLong() != self) continue;
        children.push_back({pid, pid_t(f[3].toLong()), f[0] == "Z"});
    }
    return children;
}

int reapEndedAdoptees() {
    const pid_t session = ::getsid(0);
    int count = 0;
    for (const ChildProcess& c : childProcesses())
        if (c.ended && c.session != session && reaped(c.pid)) ++count;
    return count;
}

void endAdoptedChildren(const std::set<pid_t>& keep, Micros grace) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point start = Steady::now();
    const Steady::time_point killAt = start + grace;
    const Steady::time_point giveUpAt = killAt + std::chrono::seconds(1);
    std::set<pid_t> asked;
    // Each round scans anew because a child that ends can leave its own children to us. With a
    // grace of 2 s, a child gets one SIGTERM when first seen, SIGKILL on each round from 2 s on,
    // and the loop gives up at 3 s.
    for (;;) {
        bool left = false;
        const bool kill = Steady::now() >= killAt;
        for (const ChildProcess& c : childProcesses()) {
            const pid_t pid = c.pid;
            if (keep.count(pid) || reaped(pid)) continue;
            left = true;
            if (kill) signalChild(pid, SIGKILL);
            else if (asked.insert(pid).second) signalChild(pid, SIGTERM);
        }
        if (!left || Steady::now() >= giveUpAt) return;
        std::this_thread::sleep_for(kPollEvery);
    }
}

} // namespace kv
