#pragma once
// A clock whose uptime the test moves from its own thread while a run reads it on another, and
// which counts the reads so the test knows when the run has taken its start time.
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kv::test {

class SharedClock final : public Clock {
public:
    Date now() const override { return Date(Micros(1'742'000'000'000'000)); }
    Uptime uptime() const override {
        reads_.fetch_add(1);
        return Uptime(uptime_.load());
    }
    void advance(Micros d) { uptime_.fetch_add(d.count()); }
    int reads() const { return reads_.load(); }

private:
    std::atomic<long long> uptime_{1'000'000'000};
    mutable std::atomic<int> reads_{0};
};

// Polls `done` (a condition another thread makes true) every millisecond, for at most ten seconds.
inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 10'000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace kv::test
