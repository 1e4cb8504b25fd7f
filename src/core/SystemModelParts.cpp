// The activity model's real parts: each monitor of this machine behind the small interface the model
// listens to. The adapters only forward calls and callbacks.
#include "core/AppModel.h"

#include "core/CaptureFileWatch.h"
#include "core/SensorLogFeed.h"
#include "platform/DataFolders.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/linux/DBusSystemEvents.h"
#include "platform/linux/EvdevInputSource.h"
#include "sources/InputActivityMonitor.h"
#include "sources/LidMonitor.h"
#include "sources/PowerMonitor.h"
#include "sources/SpeakerGuard.h"
#include "sources/USBMonitor.h"
#include "updater/UpdateManager.h"

#include <QCoreApplication>

namespace kv {

namespace {

// Forwards start and stop to a monitor the adapter owns.
template <typename Port, typename Monitor>
class Owning : public Port {
public:
    template <typename... Args>
    explicit Owning(Args&&... args) : monitor_(std::forward<Args>(args)...) {}
    void start() override { monitor_.start(); }
    void stop() override { monitor_.stop(); }

protected:
    Monitor monitor_;
};

class Lid final : public Owning<LidWatch, LidMonitor> {
public:
    Lid() : Owning(nullptr, Clock::system(), Scheduler::main()) {
        monitor_.onEvent = [this](const QString& title, const QString& detail) { if (onEvent) onEvent(title, detail); };
    }
};

class Input final : public Owning<InputWatch, InputActivityMonitor> {
public:
    Input() : Owning(nullptr, Clock::system(), Scheduler::main()) {
        monitor_.onActivity = [this](DeviceKind kind, const QString& label, Date at) {
            if (onActivity) onActivity(kind, label, at);
        };
    }
    // The permission is read access to the input event nodes, which the system grants through group
    // membership: there is nothing to ask for at run time.
    bool hasAccess() override { return probe_.checkAccess(); }
    void requestAccess() override {}

private:
    EvdevInputSource probe_{QStringLiteral("/dev"), QStringLiteral("/sys"), Clock::system(), {}, false};
};

class Power final : public Owning<PowerWatch, PowerMonitor> {
public:
    Power() : Owning(nullptr) {
        monitor_.onChange = [this](bool ac, std::optional<int> percent, std::optional<bool> charging) {
            if (onChange) onChange(ac, percent, charging);
        };
    }
};

class Drives final : public Owning<DriveWatch, USBMonitor> {
public:
    Drives() : Owning(nullptr, Clock::system()) {
        monitor_.onDisk = [this](const QString& title, const QString& detail) { if (onDisk) onDisk(title, detail); };
    }
};

class Speaker final : public Owning<Switchable, SpeakerGuard> {
public:
    Speaker() : Owning(nullptr) {}
};

} // namespace

AppModel::Parts AppModel::Parts::system(DefaultsStore& defaults, const QString& logTool) {
    Parts parts;
    parts.sensors = std::make_unique<SensorLogFeed>(std::make_unique<SensorLogMonitor>(logTool));
    parts.captureMonitor = std::make_unique<CaptureFileWatch>();
    parts.lid = std::make_unique<Lid>();
    parts.input = std::make_unique<Input>();
    parts.power = std::make_unique<Power>();
    parts.usb = std::make_unique<Drives>();
    parts.speaker = std::make_unique<Speaker>();
    parts.systemEvents = std::make_unique<DBusSystemEvents>();
    // The XDG autostart entry of this executable.
    parts.loginService = std::make_unique<AutostartEntry>(configHome(), QCoreApplication::applicationFilePath());
    parts.updates = std::make_unique<UpdateManager>(defaults);
    return parts;
}

} // namespace kv
