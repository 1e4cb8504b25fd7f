#include "platform/linux/ProcProcessTable.h"

#include "platform/linux/ProcessIdentity.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv {

namespace {

QByteArray readProcFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace

ProcessTable& ProcessTable::system() {
    static ProcProcessTable table;
    return table;
}

std::optional<ProcProcessTable::Stat> ProcProcessTable::parseStat(const QByteArray& statText) {
    const qsizetype close = statText.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> f = statText.mid(close + 1).simplified().split(' ');
    // After the command: state, ppid, ... starttime is the 22nd field of the whole line.
    if (f.size() < 20) return std::nullopt;
    bool okParent = false, okStart = false;
    Stat s;
    s.parent = static_cast<pid_t>(f[1].toLong(&okParent));
    s.startTime = f[19].toULongLong(&okStart);
    if (!okParent || !okStart) return std::nullopt;
    return s;
}

std::vector<RunningProcess> ProcProcessTable::applications() const {
    struct Seen {
        RunningProcess process;
        pid_t parent = 0;
        QString unit; // the application unit of an identity taken from the cgroup
    };
    std::map<pid_t, Seen> seen;
    // The instance of each application unit: its earliest-started process. The others in the unit
    // are its helpers, or processes that detached from it (a tmux server, a setsid job) and are no
    // instance of the application however they were reparented.
    std::map<QString, pid_t> leaders;
    const QStringList entries = QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(name.toInt(&ok));
        if (!ok || pid <= 0) continue;
        const QString dir = root_ + QLatin1Char('/') + name;
        if (!ownedByCurrentUser(readProcFile(dir + QStringLiteral("/status")))) continue;
        const auto stat = parseStat(readProcFile(dir + QStringLiteral("/stat")));
        if (!stat) continue;
        RunningProcess p;
        p.pid = pid;
        p.startTime = stat->startTime;
        const auto identity = identifyProcess(root_, pid, DesktopExecIndex::shared());
        if (!identity || !identity->isApplication()) continue;
        p.appId = identity->appId;
        p.desktopFile = identity->desktopFile;
        if (p.appId.isEmpty()) continue;
        if (!identity->unit.isEmpty()) {
            const auto [leader, first] = leaders.emplace(identity->unit, pid);
            const RunningProcess& known = first ? p : seen.at(leader->second).process;
            if (std::pair(p.startTime, pid) < std::pair(known.startTime, known.pid)) leader->second = pid;
        }
        seen.emplace(pid, Seen{std::move(p), stat->parent, identity->unit});
    }
    std::vector<RunningProcess> out;
    for (auto& [pid, s] : seen) {
        if (!s.unit.isEmpty() && leaders.at(s.unit) != pid) continue;
        // Children of an application belong to it and are not applications of their own.
        const auto parent = seen.find(s.parent);
        if (parent != seen.end() && parent->second.process.appId == s.process.appId) continue;
        out.push_back(s.process);
    }
    return out;
}

bool ProcProcessTable::terminate(const RunningProcess& process) {
    if (process.pid <= 0) return false;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
    if (fd < 0) return false;
    // The pidfd pins the process; make sure it is still the one that was listed.
    const QString dir = root_ + QLatin1Char('/') + QString::number(process.pid);
    const auto stat = parseStat(readProcFile(dir + QStringLiteral("/stat")));
    bool sent = false;
    if (stat && stat->startTime == process.startTime && ownedByCurrentUser(readProcFile(dir + QStringLiteral("/status"))))
        sent = syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}

} // namespace kv
