#pragma once
// Power sources: whether external power is connected and the system battery's charge.
#include <functional>
#include <optional>

namespace kv {

struct PowerSnapshot {
    struct Battery {
        std::optional<double> current; // present charge, any unit
        std::optional<double> max;     // full charge, same unit
        std::optional<bool> charging;
    };
    std::optional<bool> externalPower; // nullopt when no providing source is known
    std::optional<Battery> battery;    // the first system battery, if any
};

class PowerSource {
public:
    virtual ~PowerSource() = default;

    // The current power-source information; nullopt when none can be read.
    virtual std::optional<PowerSnapshot> read() = 0;
    // Calls `onChange` on the main thread at each power-source notification. False when the
    // notification source cannot be created.
    virtual bool watch(std::function<void()> onChange) = 0;
    virtual void unwatch() = 0;
};

} // namespace kv
