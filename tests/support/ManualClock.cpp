/*
 * Timers run synchronously inside advance(), on the thread that calls it. The scheduler reads time
 * from the ManualClock it refers to and moves that same clock, so callbacks see each due time as
 * the present. One-shot and repeating timers share one map, and a common order_ counter settles
 * ties between equal due times.
 */
#include "support/ManualClock.h"

#include <algorithm>

namespace kv::test {

ManualClock::ManualClock() : ManualClock(Date(std::chrono::seconds(1741944413))) {}

ManualClock::ManualClock(Date start, Uptime uptime) : now_(start), uptime_(uptime) {}

TimerId ManualScheduler::after(Micros delay, std::function<void()> fn, QObject* context) {
    const TimerId id = next_++;
    delay = std::max(delay, Micros(0));
    timers_.emplace(id, Entry{clock_.uptime() + delay, delay, false, context != nullptr,
                              QPointer<QObject>(context), std::move(fn), order_++});
    return id;
}

TimerId ManualScheduler::every(Micros interval, std::function<void()> fn, QObject* context, Micros) {
    const TimerId id = next_++;
    // At least one microsecond: a repeating timer with interval zero would stay due at the same
    // instant and advance() would never finish.
    interval = std::max(interval, Micros(1));
    timers_.emplace(id, Entry{clock_.uptime() + interval, interval, true, context != nullptr,
                              QPointer<QObject>(context), std::move(fn), order_++});
    return id;
}

void ManualScheduler::cancel(TimerId id) { timers_.erase(id); }

bool ManualScheduler::isActive(TimerId id) const { return timers_.count(id) != 0; }

std::optional<Micros> ManualScheduler::nextDue() const {
    std::optional<Micros> best;
    for (const auto& [id, e] : timers_) {
        // Negative for a timer that is already overdue. Timers whose context has died still count
        // until advance() reaches them.
        const Micros d = e.due - clock_.uptime();
        if (!best || d < *best) best = d;
    }
    return best;
}

std::optional<Micros> ManualScheduler::intervalOf(TimerId id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second.interval;
}

void ManualScheduler::advance(Micros d) {
    const Uptime target = clock_.uptime() + std::max(d, Micros(0));
    // Each round searches afresh, because a callback may add or cancel timers. With a 4 s
    // repeating timer, advancing 10 s fires at 4 and 8, then leaves the clock at 10 and the timer
    // due at 12.
    for (;;) {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > target) continue;
            if (best == timers_.end() || it->second.due < best->second.due ||
                (it->second.due == best->second.due && it->second.order < best->second.order))
                best = it;
        }
        if (best == timers_.end()) break;
        Entry& e = best->second;
        if (e.due > clock_.uptime()) clock_.advance(e.due - clock_.uptime());
        // hasContext tells a destroyed context from one that was never given, as the QPointer is
        // null in both cases.
        if (e.hasContext && !e.context) {
            timers_.erase(best);
            continue;
        }
        // Copied, and the entry updated or erased before the call, so that the callback may cancel
        // its own id without destroying the function being run.
        auto fn = e.fn;
        if (e.repeating) {
            e.due += e.interval;
            e.order = order_++;
        } else {
            timers_.erase(best);
        }
        fn();
    }
    if (target > clock_.uptime()) clock_.advance(target - clock_.uptime());
}

} // namespace kv::test
