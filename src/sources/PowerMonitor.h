#pragma once
// External power while away: one report per connection or disconnection, with the battery's charge.
#include "platform/PowerSource.h"

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class PowerMonitor {
public:
    struct State {
        std::optional<bool> ac;
        std::optional<int> percent;
        std::optional<bool> charging;
        bool operator==(const State&) const = default;
    };

    // Without a source the system's power supplies are used.
    explicit PowerMonitor(std::unique_ptr<PowerSource> source = nullptr);
    ~PowerMonitor();
    PowerMonitor(const PowerMonitor&) = delete;
    PowerMonitor& operator=(const PowerMonitor&) = delete;

    // Receives each change of the external-power state on the main thread.
    std::function<void(bool ac, std::optional<int> percent, std::optional<bool> charging)> onChange;

    void start();
    void stop();

    bool isRunning() const { return watching_; }

    // The power state from a snapshot: external power, battery percent (rounded, 0...100) and charging.
    static State stateOf(const std::optional<PowerSnapshot>& snapshot);

private:
    void check();

    std::unique_ptr<PowerSource> source_;
    bool watching_ = false;
    std::optional<bool> lastAC_;
};

} // namespace kv
