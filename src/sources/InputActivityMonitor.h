#pragma once
// Keyboard and pointer use while away: one report per kind and poll, with the time of the latest input
// and, where devices may be watched, the label of the device that produced it.
#include "records/Sensor.h"
#include "platform/Clock.h"
#include "platform/InputSource.h"
#include "platform/Scheduler.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace kv {

class InputActivityMonitor {
public:
    // Without a source the system's input devices are used.
    explicit InputActivityMonitor(std::unique_ptr<InputSource> source = nullptr, Clock& clock = Clock::system(),
                                  Scheduler& scheduler = Scheduler::main());
    ~InputActivityMonitor();
    InputActivityMonitor(const InputActivityMonitor&) = delete;
    InputActivityMonitor& operator=(const InputActivityMonitor&) = delete;

    // Receives kind (keyboard or pointer), device label and input time on the main thread.
    std::function<void(DeviceKind kind, const QString& label, Date at)> onActivity;

    void start();
    void stop();

    bool isRunning() const { return timer_.isActive(); }
    // Whether device labels are available since the last start.
    bool watchesDevices() const { return watching_; }

    // The event types whose idle times are combined for the pointer, in the order they are asked.
    static const std::array<InputEventType, 8> pointerTypes;

    // The label of a device: "Built-in keyboard", "Product · USB", "External mouse", ...
    static QString label(const InputDevice& device, DeviceKind kind);

private:
    struct LastInput {
        InputDevice device;
        QString label;
        Date at;
    };

    void openHID();
    void poll();
    void noteInput(const InputDevice& device);
    void report(DeviceKind kind, double idle, const QString& fallback);

    std::unique_ptr<InputSource> source_;
    Clock& clock_;
    Scheduler& scheduler_;
    ScopedTimer timer_;
    bool watching_ = false;
    std::map<DeviceKind, LastInput> lastInput_;
    std::map<DeviceKind, Date> lastReported_;
    Date started_;
};

} // namespace kv
