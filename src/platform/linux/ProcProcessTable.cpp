#include "platform/linux/ProcProcessTable.h"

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

// Real and effective user of a process from its status text.
bool ownedByCurrentUser(const QByteArray& status) {
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        const QByteArray me = QByteArray::number(getuid());
        return ids.size() >= 2 && ids[0] == me && ids[1] == me;
    }
    return false;
}

QString unescapeUnitName(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size() && s[i + 1] == QLatin1Char('x')) {
            bool ok = false;
            const int code = s.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

ProcessTable& ProcessTable::system() {
    static ProcProcessTable table;
    return table;
}

QString ProcProcessTable::appIdFromCgroup(const QByteArray& cgroupFile) { return appUnitOfCgroup(cgroupFile).appId; }

ProcProcessTable::AppUnit ProcProcessTable::appUnitOfCgroup(const QByteArray& cgroupFile) {
    QByteArray path;
    for (const QByteArray& line : cgroupFile.split('\n')) {
        if (line.startsWith("0::")) path = line.mid(3);
    }
    const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const QString unitPath = QStringList(parts.begin(), it.base()).join(QLatin1Char('/'));
        QString unit = *it;
        if (!unit.startsWith(QStringLiteral("app-"))) continue;
        QStringList fields;
        if (unit.endsWith(QStringLiteral(".scope"))) {
            unit.chop(6);
            fields = unit.split(QLatin1Char('-'));
            if (fields.size() < 3) return {};
            fields.removeLast(); // the launcher's random suffix
        } else if (unit.endsWith(QStringLiteral(".service"))) {
            unit.chop(8);
            if (const qsizetype at = unit.indexOf(QLatin1Char('@')); at >= 0) unit.truncate(at);
            fields = unit.split(QLatin1Char('-'));
            if (fields.size() < 2) return {};
        } else {
            continue;
        }
        QString id = unescapeUnitName(fields.last());
        if (id.endsWith(QStringLiteral(".desktop"))) id.chop(8);
        return {id, unitPath};
    }
    return {};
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
        QString unit; // the application unit the identity was taken from; empty for a launcher's process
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
        // A desktop launcher names the entry it started in the environment of that one process.
        QByteArray launched;
        QByteArray launchedPid;
        for (const QByteArray& var : readProcFile(dir + QStringLiteral("/environ")).split('\0')) {
            if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) launched = var.mid(26);
            else if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) launchedPid = var.mid(30);
        }
        if (!launched.isEmpty() && launchedPid == name.toLatin1()) {
            const QString file = QFile::decodeName(launched);
            QString base = file.section(QLatin1Char('/'), -1);
            if (base.endsWith(QStringLiteral(".desktop")) && base.size() > 8) {
                base.chop(8);
                p.appId = base;
                p.desktopFile = file;
            }
        }
        QString unit;
        if (p.appId.isEmpty()) {
            AppUnit fromCgroup = appUnitOfCgroup(readProcFile(dir + QStringLiteral("/cgroup")));
            p.appId = std::move(fromCgroup.appId);
            unit = std::move(fromCgroup.unit);
        }
        if (p.appId.isEmpty()) continue;
        if (!unit.isEmpty()) {
            const auto [leader, first] = leaders.emplace(unit, pid);
            const RunningProcess& known = first ? p : seen.at(leader->second).process;
            if (std::pair(p.startTime, pid) < std::pair(known.startTime, known.pid)) leader->second = pid;
        }
        seen.emplace(pid, Seen{std::move(p), stat->parent, std::move(unit)});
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
