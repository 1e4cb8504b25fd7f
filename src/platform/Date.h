#pragma once
// Wall-clock dates and monotonic durations shared by every layer.
#include <chrono>

namespace kv {

// A wall-clock instant with microsecond precision.
using Date = std::chrono::sys_time<std::chrono::microseconds>;
// Monotonic time since an arbitrary origin (the system's uptime).
using Uptime = std::chrono::microseconds;
using Micros = std::chrono::microseconds;

// Converts seconds (possibly fractional) to microseconds, rounding to the nearest microsecond.
constexpr Micros seconds(double s) { return Micros(static_cast<long long>(s * 1e6 + (s >= 0 ? 0.5 : -0.5))); }

// Seconds between two dates as a double.
inline double secondsBetween(Date from, Date to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace kv
