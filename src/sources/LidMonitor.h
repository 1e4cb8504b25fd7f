#pragma once
// Lid activity while away: movements measured by the angle sensor, or the clamshell closing and opening.
#include "platform/Clock.h"
#include "platform/LidSource.h"
#include "platform/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class LidMonitor {
public:
    // Without a source the system's lid is used.
    explicit LidMonitor(std::unique_ptr<LidSource> source = nullptr, Clock& clock = Clock::system(),
                        Scheduler& scheduler = Scheduler::main());
    ~LidMonitor();
    LidMonitor(const LidMonitor&) = delete;
    LidMonitor& operator=(const LidMonitor&) = delete;

    // Receives each lid event (title, detail) on the main thread.
    std::function<void(const QString& title, const QString& detail)> onEvent;

    void start();
    void stop();

    bool isRunning() const { return timer_.isActive(); }
    bool hasAngleSensor() const { return hasAngleSensor_; }

private:
    std::optional<int> readAngle();
    void tick();
    void report(const QString& title, const QString& detail);

    std::unique_ptr<LidSource> source_;
    Clock& clock_;
    Scheduler& scheduler_;
    ScopedTimer timer_;
    std::optional<int> stable_;
    std::optional<int> last_;
    std::optional<int> moveFrom_;
    Uptime lastChange_;
    std::optional<bool> clamshell_;
    bool hasAngleSensor_ = false;
};

} // namespace kv
