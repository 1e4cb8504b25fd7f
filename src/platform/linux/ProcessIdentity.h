#pragma once
// Which application a process belongs to, named by the desktop-entry identifier that AppInfo looks
// up. Everything is read from /proc and desktop files, which are outside input: reads are bounded,
// names are decoded with replacement, and no path is ever built from an identifier.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace kv {

struct ProcessIdentity {
    // Where the identifier came from, strongest first.
    enum class Source { flatpak, snap, unit, launcher, desktopExec, executable };

    QString appId;
    Source source = Source::executable;
    // The desktop file a launcher named for the process (GIO_LAUNCHED_DESKTOP_FILE).
    std::optional<QString> desktopFile;
    // For an identifier taken from the cgroup (`unit`, `snap`): the cgroup path of that unit, up to and
    // including it, which every process of one running instance shares. Empty otherwise.
    QString unit;
    // The base name of the process's executable (its command name where the executable is unreadable),
    // whatever the identifier came from.
    QString executable;

    // Whether the identity names an application (a bare executable name does not).
    bool isApplication() const { return source != Source::executable; }
};

// Desktop entries by the executable their TryExec or Exec names: a bare name ("gedit") matches any
// executable of that base name, an absolute path only that path.
class DesktopExecIndex {
public:
    DesktopExecIndex() = default;
    // Reads every entry of the application folders.
    static DesktopExecIndex build();
    // The process-wide index, rebuilt when an application folder changed since it was built.
    static const DesktopExecIndex& shared();

    // Records an entry's TryExec or Exec value (the program is the first word of Exec, after a
    // leading `env` and its assignments). The first identifier recorded for a program wins.
    void add(const QString& appId, const QString& tryExec, const QString& exec);
    // The entry naming this executable (an absolute path), if any.
    std::optional<QString> lookup(const QString& executablePath) const;

private:
    QHash<QString, QString> byPath_;
    QHash<QString, QString> byName_;
};

// The application identifier of a cgroup file (/proc/<pid>/cgroup) written by a desktop launcher under
// systemd: "app-[<launcher>-]<id>-<n>.scope" or "app-[<launcher>-]<id>[@<n>].service" (dashes inside
// the identifier escaped as \x2d, a trailing ".desktop" dropped), or a Snap's "snap.<snap>.<app>…"
// unit, which gives "<snap>_<app>" as the Snap's desktop files are named. Empty when none.
struct CgroupApp {
    QString appId;
    bool snap = false;
    QString unit; // the cgroup path up to and including the unit that named the identifier
};
CgroupApp appFromCgroup(const QByteArray& cgroupFile);

// The application name of a Flatpak sandbox's /.flatpak-info ([Application] name=...). Empty if none.
QString appIdFromFlatpakInfo(const QByteArray& info);

// The identity of the process `pid` as seen under `procRoot` (normally "/proc"), in this order: the
// Flatpak or Snap app, the systemd unit of its cgroup, the desktop file its launcher named for it, a
// desktop entry that names its executable, its executable's base name. A process of another user is
// named by its executable alone. Nothing when the process cannot be read at all.
std::optional<ProcessIdentity> identifyProcess(const QString& procRoot, pid_t pid, const DesktopExecIndex& index);

// Whether the real and effective user of a process (its /proc/<pid>/status text) are ours.
bool ownedByCurrentUser(const QByteArray& status);

// A program's path or base name as the kernel links it (/proc/<pid>/exe) and libpulse states it
// ("application.process.binary") once the program's file was replaced or removed while it runs, an
// upgrade among others: "<name> (deleted)". The name without that mark, which is the program's own.
QString withoutDeletedMark(QString name);

// Reads at most `limit` bytes of a regular or /proc file without following it into a device or pipe.
QByteArray readBounded(const QString& path, qint64 limit);

} // namespace kv
