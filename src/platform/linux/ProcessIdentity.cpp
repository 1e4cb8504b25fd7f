/*
 * Names the desktop application a process belongs to, from its files under a proc root and from
 * installed desktop entries. identifyProcess drives the rest: it reads the status text, prepares
 * the executable's name as a fallback, then tries the Flatpak file, the cgroup, the launcher's
 * variables and the exec index, and stops at the first that gives an identifier. The parsers take
 * text already read through readBounded and return an empty result when nothing matches. The
 * shared index is the one state kept between calls, checked and rebuilt under a mutex.
 */
#include "platform/linux/ProcessIdentity.h"

#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// A longer file is cut at the limit rather than rejected, so the parsers work on its beginning.
constexpr qint64 kSmallFile = 16 * 1024;
constexpr qint64 kEnvironLimit = 256 * 1024;

// Turns \xNN back into its character: "foo\x2dbar" becomes "foo-bar". A backslash without two hex
// digits after the x is copied as it stands.
QString unescapeUnitName(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size() && s[i + 1] == QLatin1Char('x')) {
            bool ok = false;
            const int code = s.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Together with the loop's own step this passes the four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QString baseName(const QString& path) { return path.section(QLatin1Char('/'), -1); }

// The program an Exec value starts: its first word (double quotes group a word), skipping `env` and
// the assignments that follow it.
QString execProgram(const QString& exec) {
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    // The cap of 16 words bounds the work on a long Exec value; the program is expected near its
    // start.
    for (qsizetype i = 0; i < exec.size() && words.size() < 16; ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) word += exec[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            else word += c;
        } else if (c == QLatin1Char('"')) {
            // Setting inWord here makes an empty pair of quotes count as a word, and lets text
            // after a closing quote join the same word.
            quoted = inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    qsizetype i = 0;
    // For example "env LANG=C /usr/bin/foo %U" skips two words and gives "/usr/bin/foo".
    if (i < words.size() && (words[i] == u"env" || words[i] == u"/usr/bin/env")) {
        ++i;
        while (i < words.size() && (words[i].contains(QLatin1Char('=')) || words[i].startsWith(QLatin1Char('-')))) ++i;
    }
    return i < words.size() ? words[i] : QString();
}

QString readLink(const QString& path) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is dropped.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
    return QFile::decodeName(QByteArray(buf, n));
}

// The command name of /proc/<pid>/stat (between the first "(" and the last ")").
QString commandName(const QByteArray& stat) {
    // The command may itself contain parentheses: "12 (a) b) S" gives "a) b".
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close <= open) return {};
    return QString::fromUtf8(stat.mid(open + 1, close - open - 1));
}

} // namespace

QString withoutDeletedMark(QString name) {
    static const QString mark = QStringLiteral(" (deleted)");
    if (name.endsWith(mark)) name.chop(mark.size());
    return name;
}

QByteArray readBounded(const QString& path, qint64 limit) {
    // O_NONBLOCK so that a pipe put where a file should be cannot stall us.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    struct stat st {};
    QByteArray out;
    // The check is made on the open descriptor, so it holds for the very file that is read. The
    // file size is not used because /proc files report 0; reading goes on to the end or the limit.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(limit);
        qint64 got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(limit - got));
            if (n < 0 && errno == EINTR) continue;
            // End of file and a read error both stop here, and what was read so far is kept.
            if (n <= 0) break;
            got += n;
        }
        out.truncate(got);
    }
    ::close(fd);
    return out;
}

bool ownedByCurrentUser(const QByteArray& status) {
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        // The line lists the real, effective, saved and filesystem ids in that order. Both of the
        // first two must match, so a set-user-ID program we started for another user does not
        // count as ours. Text without a Uid line gives false.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        const QByteArray me = QByteArray::number(getuid());
        return ids.size() >= 2 && ids[0] == me && ids[1] == me;
    }
    return false;
}

CgroupApp appFromCgroup(const QByteArray& cgroupFile) {
    QByteArray path;
    for (const QByteArray& line : cgroupFile.split('\n')) {
        // The "0::" line is the unified hierarchy's; lines of numbered v1 hierarchies are ignored.
        if (line.startsWith("0::")) path = line.mid(3);
    }
    const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Walks from the innermost group outwards, so the unit nearest the process names it.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        // The base of a reverse iterator points one past its element, so the joined path includes
        // this unit.
        const QString unitPath = QStringList(parts.begin(), it.base()).join(QLatin1Char('/'));
        QString unit = *it;
        if (unit.startsWith(QStringLiteral("snap."))) {
            // snap.<snap>.<app>-<uuid>.scope or snap.<snap>.<app>.service
            const QStringList f = unit.split(QLatin1Char('.'));
            if (f.size() < 4 || f[1].isEmpty()) continue;
            QString app = f[2];
            // A scope carries a suffix after a dash: "snap.foo.bar-1234.scope" gives "foo_bar".
            if (unit.endsWith(QStringLiteral(".scope"))) app = app.section(QLatin1Char('-'), 0, 0);
            if (app.isEmpty()) continue;
            return {f[1] + QLatin1Char('_') + app, true, unitPath};
        }
        if (!unit.startsWith(QStringLiteral("app-"))) continue;
        QStringList fields;
        if (unit.endsWith(QStringLiteral(".scope"))) {
            unit.chop(6);
            fields = unit.split(QLatin1Char('-'));
            // At least "app", an identifier and the suffix are needed. Too few fields end the
            // search with no result instead of trying outer groups.
            if (fields.size() < 3) return {};
            fields.removeLast(); // the launcher's random suffix
        } else if (unit.endsWith(QStringLiteral(".service"))) {
            unit.chop(8);
            // The instance goes before the split, as a dash in it would otherwise shift the last
            // field: "app-org.foo.Bar@a-1.service" gives "org.foo.Bar".
            if (const qsizetype at = unit.indexOf(QLatin1Char('@')); at >= 0) unit.truncate(at);
            fields = unit.split(QLatin1Char('-'));
            if (fields.size() < 2) return {};
        } else {
            // Neither a scope nor a service, such as a slice whose name starts with "app-": the
            // search goes on outwards.
            continue;
        }
        // Unescaping must follow the split, or an escaped dash would divide the identifier:
        // "app-gnome-foo\x2dbar-77.scope" gives "foo-bar".
        QString id = unescapeUnitName(fields.last());
        if (id.endsWith(QStringLiteral(".desktop"))) id.chop(8);
        return {id, false, unitPath};
    }
    return {};
}

QString appIdFromFlatpakInfo(const QByteArray& info) {
    bool inApplication = false;
    for (const QByteArray& raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // A new group header also ends the application group, so a name key in a later group
            // is not taken.
            inApplication = line == "[Application]";
            continue;
        }
        if (inApplication && line.startsWith("name=")) return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}

DesktopExecIndex DesktopExecIndex::build() {
    DesktopExecIndex index;
    QSet<QString> seen;
    walkApplications([&](const QString& id, const QString& path) {
        if (seen.contains(id)) return true; // masked by an earlier folder
        // Recorded before the entry is read, so a hidden or unreadable entry still masks one with
        // the same identifier in a later folder.
        seen.insert(id);
        const auto entry = DesktopEntry::read(path);
        if (!entry || entry->boolean(QStringLiteral("Hidden"))
            || entry->value(QStringLiteral("Type")) != QStringLiteral("Application"))
            return true;
        QString appId = id;
        appId.chop(8); // ".desktop"
        index.add(appId, entry->value(QStringLiteral("TryExec")).value_or(QString()),
                  entry->value(QStringLiteral("Exec")).value_or(QString()));
        return true;
    });
    return index;
}

const DesktopExecIndex& DesktopExecIndex::shared() {
    static QMutex mutex;
    static DesktopExecIndex index;
    static std::optional<QStringList> builtFor;
    QMutexLocker lock(&mutex);
    // Installing or removing an application changes its folder: the stamp is each folder's change time.
    QStringList stamp;
    for (const QString& folder : applicationFolders()) {
        struct stat st {};
        // Nanoseconds tell apart two changes within one second. A folder that cannot be read has
        // an empty stamp, so its later appearance counts as a change.
        stamp << (::stat(QFile::encodeName(folder).constData(), &st) == 0
                      ? QString::number(st.st_mtim.tv_sec) + u'.' + QString::number(st.st_mtim.tv_nsec)
                      : QString());
    }
    // builtFor starts without a value, so the first call builds even when there are no folders.
    // The stamp is taken before building; a change made meanwhile shows up as a difference on the
    // next call.
    if (builtFor != stamp) {
        index = build();
        builtFor = stamp;
    }
    return index;
}

void DesktopExecIndex::add(const QString& appId, const QString& tryExec, const QString& exec) {
    for (const QString& program : {tryExec, execProgram(exec)}) {
        if (program.isEmpty()) continue;
        // TryExec "foo" with Exec "/opt/foo/bin/foo %U" files the entry twice, under the name and
        // under the path.
        QHash<QString, QString>& table = program.startsWith(QLatin1Char('/')) ? byPath_ : byName_;
        if (&table == &byName_ && program.contains(QLatin1Char('/'))) continue; // a relative path names nothing
        if (!table.contains(program)) table.insert(program, appId);
    }
}

std::optional<QString> DesktopExecIndex::lookup(const QString& executablePath) const {
    // An exact path is more specific than a base name, so it is tried first.
    if (const auto it = byPath_.constFind(executablePath); it != byPath_.constEnd()) return *it;
    if (const auto it = byName_.constFind(baseName(executablePath)); it != byName_.constEnd()) return *it;
    return std::nullopt;
}

std::optional<ProcessIdentity> identifyProcess(const QString& procRoot, pid_t pid, const DesktopExecIndex& index) {
    if (pid <= 0) return std::nullopt;
    const QString dir = procRoot + QLatin1Char('/') + QString::number(pid);
    const QByteArray status = readBounded(dir + QStringLiteral("/status"), kSmallFile);
    // An unreadable status means the process is gone or hidden, the one case besides a bad pid
    // that yields nothing.
    if (status.isEmpty()) return std::nullopt;

    const QString executable = withoutDeletedMark(readLink(dir + QStringLiteral("/exe")));
    QString executableName = baseName(executable);
    if (executableName.isEmpty()) executableName = commandName(readBounded(dir + QStringLiteral("/stat"), kSmallFile));
    // Prepared before the ownership check because a process of another user is named by it too.
    const ProcessIdentity byExecutable{executableName, ProcessIdentity::Source::executable, std::nullopt, {}, executableName};
    if (!ownedByCurrentUser(status)) return byExecutable;

    // Going through the process's root link shows the file as its sandbox sees it.
    const QString flatpak = appIdFromFlatpakInfo(readBounded(dir + QStringLiteral("/root/.flatpak-info"), kSmallFile));
    if (!flatpak.isEmpty()) return ProcessIdentity{flatpak, ProcessIdentity::Source::flatpak, std::nullopt, {}, executableName};

    const CgroupApp unit = appFromCgroup(readBounded(dir + QStringLiteral("/cgroup"), kSmallFile));
    if (!unit.appId.isEmpty())
        return ProcessIdentity{unit.appId, unit.snap ? ProcessIdentity::Source::snap : ProcessIdentity::Source::unit,
                               std::nullopt, unit.unit, executableName};

    // A desktop launcher names the entry it started in the environment of that one process; children
    // inherit the variables but not the pid.
    QByteArray launched, launchedPid;
    for (const QByteArray& var : readBounded(dir + QStringLiteral("/environ"), kEnvironLimit).split('\0')) {
        // The "=" in the prefix keeps the _PID variable from matching here.
        if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) launched = var.mid(26);
        else if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) launchedPid = var.mid(30);
    }
    if (!launched.isEmpty() && launchedPid == QByteArray::number(pid)) {
        const QString file = QFile::decodeName(launched);
        QString base = baseName(file);
        // The length check refuses a file called just ".desktop", which would leave an empty
        // identifier.
        if (base.endsWith(QStringLiteral(".desktop")) && base.size() > 8) {
            base.chop(8);
            return ProcessIdentity{base, ProcessIdentity::Source::launcher, file, {}, executableName};
        }
    }

    // Uses the link's path and not executableName, which may be a command name that proves no
    // executable.
    if (!executable.isEmpty())
        if (const auto entry = index.lookup(executable))
            return ProcessIdentity{*entry, ProcessIdentity::Source::desktopExec, std::nullopt, {}, executableName};
    return byExecutable;
}

} // namespace kv
