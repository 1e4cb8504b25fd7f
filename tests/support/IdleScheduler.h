#pragma once
// A scheduler whose timers are taken and never fired: a benchmark measures its own work, and a desktop
// helper keeps the model's timed changes from showing while a test looks.
#include "platform/Scheduler.h"

namespace kv::test {

class IdleScheduler final : public Scheduler {
public:
    TimerId after(Micros, std::function<void()>, QObject*) override { return ++next_; }
    TimerId every(Micros, std::function<void()>, QObject*, Micros) override { return ++next_; }
    void cancel(TimerId) override {}
    bool isActive(TimerId) const override { return false; }

private:
    TimerId next_ = 0;
};

} // namespace kv::test
