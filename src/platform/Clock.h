#pragma once
#include "platform/Date.h"

namespace kv {

// The source of time: wall-clock dates and monotonic uptime.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual Uptime uptime() const = 0;

    // The process-wide real clock.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    Uptime uptime() const override;
};

} // namespace kv
