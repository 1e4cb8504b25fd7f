#pragma once
// The sources the activity model listens to, each seen through the few operations the model uses.
// The real monitors are wrapped by thin adapters (SystemModelParts); tests hand the model doubles.
#include "records/Sensor.h"
#include "platform/Date.h"
#include "sources/CaptureFileMonitor.h"
#include "sources/SensorLogMonitor.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv {

// A monitor the model switches on and off.
class Switchable {
public:
    virtual ~Switchable() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The sensor feed: every snapshot with the date it was handled, and each loss of the feed.
class SensorFeed : public Switchable {
public:
    std::function<void(const SensorLogMonitor::Snapshot&, Date)> onSnapshot;
    std::function<void()> onDisconnect;
};

// The capture-file watcher: saved captures, folder access states and problems, on the main thread.
class CaptureWatcher {
public:
    using Access = CaptureFileMonitor::Access;
    using Problem = CaptureFileMonitor::Problem;

    virtual ~CaptureWatcher() = default;
    // Watches the folder tree at `root`; `recentHistory` holds recent capture events, newest first.
    // True when watching runs.
    virtual bool start(const QString& root, const QList<WatchEvent>& recentHistory) = 0;
    virtual void stop() = 0;
    // Probes one folder; the answer comes back through `onAccess`.
    virtual void checkAccess(const QString& path) = 0;

    std::function<void(const QList<CaptureFile>&)> onEvents;
    std::function<void(const QString& path, Access)> onAccess;
    std::function<void(Problem)> onProblem;
};

// Lid movements, reported as a title and a detail.
class LidWatch : public Switchable {
public:
    std::function<void(const QString& title, const QString& detail)> onEvent;
};

// Keyboard and pointer input, and the permission to watch input devices.
class InputWatch : public Switchable {
public:
    std::function<void(DeviceKind kind, const QString& label, Date at)> onActivity;
    // Whether this process may watch input devices now.
    virtual bool hasAccess() = 0;
    // Asks the system for that permission; the answer is read later through `hasAccess`.
    virtual void requestAccess() = 0;
};

// External power coming and going.
class PowerWatch : public Switchable {
public:
    std::function<void(bool ac, std::optional<int> percent, std::optional<bool> charging)> onChange;
};

// External drives appearing, reported as a title and a detail.
class DriveWatch : public Switchable {
public:
    std::function<void(const QString& title, const QString& detail)> onDisk;
};

} // namespace kv
