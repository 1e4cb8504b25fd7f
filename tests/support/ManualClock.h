#pragma once
// Virtual time for tests: a clock that only moves when told, and a scheduler that fires due timers
// in time order as the clock advances.
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <map>
#include <optional>

namespace kv::test {

class ManualClock final : public Clock {
public:
    // Starts at 2025-03-14T09:26:53Z with an uptime of 1000 s unless told otherwise.
    ManualClock();
    explicit ManualClock(Date start, Uptime uptime = Uptime(1'000'000'000));

    Date now() const override { return now_; }
    Uptime uptime() const override { return uptime_; }

    // Moves both the wall clock and the uptime forward (or back, for a negative step of the wall clock
    // alone use `setNow`).
    void advance(Micros d) { now_ += d; uptime_ += d; }
    // Steps the wall clock alone, as a user or NTP changing the time does.
    void setNow(Date d) { now_ = d; }

private:
    Date now_;
    Uptime uptime_;
};

class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    TimerId after(Micros delay, std::function<void()> fn, QObject* context = nullptr) override;
    TimerId every(Micros interval, std::function<void()> fn, QObject* context = nullptr,
                  Micros tolerance = Micros(0)) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;

    // Advances virtual time by `d`, firing every timer that falls due on the way, in time order
    // (timers due at the same instant fire in the order they were scheduled). The clock stands at each
    // timer's due time while it runs.
    void advance(Micros d);
    void advance(double seconds) { advance(kv::seconds(seconds)); }
    // Fires whatever is due now without moving time.
    void runDue() { advance(Micros(0)); }

    std::size_t pendingCount() const { return timers_.size(); }
    // Delay from now to the next due timer, if any.
    std::optional<Micros> nextDue() const;
    // The interval or delay a pending timer was created with.
    std::optional<Micros> intervalOf(TimerId id) const;

private:
    struct Entry {
        Uptime due;
        Micros interval;
        bool repeating;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
        std::uint64_t order;
    };
    ManualClock& clock_;
    std::map<TimerId, Entry> timers_;
    TimerId next_ = 1;
    std::uint64_t order_ = 0;
};

} // namespace kv::test
