/*
 * Dates come from system_clock and uptimes from steady_clock, so setting the wall clock does not
 * disturb measured uptime differences.
 */
#include "platform/Clock.h"

namespace kv {

Date SystemClock::now() const {
    return std::chrono::time_point_cast<Micros>(std::chrono::system_clock::now());
}

Uptime SystemClock::uptime() const {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now().time_since_epoch());
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace kv
