#pragma once
// Wall-clock dates and monotonic durations shared by every layer.
#include <chrono>

namespace kv {

// A wall-clock instant with microsecond precision.
using Date = std::chrono::sys_time<std::chrono::microseconds>;
// Monotonic time since an arbitrary origin (the system's uptime).
using Uptime = std::chrono::microseconds;
using Micros = std::chrono::microseconds;

// Converts seconds (possibly fractional) to microseconds, rounding half away from zero.
// A value that is not finite, or lies beyond what microseconds can hold, gives zero.
constexpr Micros seconds(double s) {
    const double us = s * 1e6 + (s >= 0 ? 0.5 : -0.5);
    if (!(us > -9.2e18 && us < 9.2e18)) return Micros(0);
    return Micros(static_cast<long long>(us));
}

// Seconds between two dates as a double.
inline double secondsBetween(Date from, Date to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace kv
