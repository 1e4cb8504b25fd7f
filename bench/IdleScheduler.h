#pragma once
// A scheduler for benchmarks: timers are taken and never fired, so a benchmark measures its own work.
#include "platform/Scheduler.h"

namespace kv::bench {

class IdleScheduler final : public Scheduler {
public:
    TimerId after(Micros, std::function<void()>, QObject*) override { return ++next_; }
    TimerId every(Micros, std::function<void()>, QObject*, Micros) override { return ++next_; }
    void cancel(TimerId) override {}
    bool isActive(TimerId) const override { return false; }

private:
    TimerId next_ = 0;
};

} // namespace kv::bench
