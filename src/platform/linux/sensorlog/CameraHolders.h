#pragma once
// Camera use: the processes holding a V4L2 device node (video* in the device folder) open. Opening
// and closing a node (inotify on each node) and nodes coming and going (inotify on the folder) trigger
// a scan of /proc/<pid>/fd; a rescan every 2 s catches what the events miss (a holder that dies, a
// descriptor passed to another process).
#include "platform/Scheduler.h"
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/sensorlog/UseSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <set>
#include <vector>

class QSocketNotifier;

namespace kv {

class CameraHolders final : public UseSource {
public:
    static constexpr Micros kRescan = Micros(2'000'000);

    explicit CameraHolders(QString deviceFolder = QStringLiteral("/dev"), QString procRoot = QStringLiteral("/proc"),
                           Scheduler& scheduler = Scheduler::main());
    ~CameraHolders() override;

    void start() override;
    // Scans now and tells the set when it changed.
    void scan();

    // The pids under `procRoot` with a descriptor open on one of `devices` (absolute paths); the sound
    // and video servers themselves are left out.
    static std::set<pid_t> holders(const QString& procRoot, const QStringList& devices);
    // Whether one process holds one of `devices` open (a media server never does).
    static bool holdsAny(const QString& procRoot, pid_t pid, const QStringList& devices);
    // The pids under `procRoot`, ascending.
    static std::vector<pid_t> pids(const QString& procRoot);

private:
    QStringList devices() const;
    void watchNodes();
    void readEvents();
    void tell();

    QString folder_;
    QString procRoot_;
    Scheduler& scheduler_;
    ScopedTimer rescan_;
    int inotify_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QHash<int, QString> nodeWatches_; // watch descriptor → node path
    std::set<pid_t> holders_;
    std::optional<QList<SensorUser>> told_;
};

} // namespace kv
