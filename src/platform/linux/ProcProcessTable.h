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
