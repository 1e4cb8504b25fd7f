#pragma once
// The process table read from /proc; SIGTERM goes through a pidfd so that a pid reused between the
// scan and the signal is never hit.
#include "platform/ProcessTable.h"

#include <QByteArray>
#include <QString>

namespace kv {

class ProcProcessTable final : public ProcessTable {
public:
    explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc")) : root_(std::move(procRoot)) {}

    std::vector<RunningProcess> applications() const override;
    bool terminate(const RunningProcess& process) override;

    // The application identifier of a cgroup path written by a desktop launcher under systemd
    // ("…/app-gnome-org.gnome.Maps-4711.scope", "…/app-flatpak-org.foo.Bar-12.scope",
    // "…/app-org.foo.Bar@a1b2.service"): dashes inside the identifier are escaped as \x2d and a
    // trailing ".desktop" is dropped. Empty when the path names no application unit.
    static QString appIdFromCgroup(const QByteArray& cgroupFile);
    // The same identifier with the cgroup path of the unit it names (up to and including the unit).
    struct AppUnit {
        QString appId;
        QString unit;
    };
    static AppUnit appUnitOfCgroup(const QByteArray& cgroupFile);

    // Parent pid and start time from the text of /proc/<pid>/stat. Nothing when it is malformed.
    struct Stat {
        pid_t parent = 0;
        unsigned long long startTime = 0;
    };
    static std::optional<Stat> parseStat(const QByteArray& statText);

private:
    QString root_;
};

} // namespace kv
