/*
 * Reads the power state once at the start as a baseline, then again each time the source signals.
 * Only a known external-power state that differs from the last known one reaches the callback, so
 * battery changes alone cause no report. stop() forgets the baseline.
 */
#include "sources/PowerMonitor.h"

#include "platform/linux/SysfsPowerSource.h"

#include <algorithm>
#include <cmath>

namespace kv {

PowerMonitor::PowerMonitor(std::unique_ptr<PowerSource> source)
    : source_(source ? std::move(source) : std::make_unique<SysfsPowerSource>()) {}

PowerMonitor::~PowerMonitor() { stop(); }

void PowerMonitor::start() {
    stop();
    lastAC_ = stateOf(source_->read()).ac;
    watching_ = source_->watch([this] { check(); });
}

void PowerMonitor::stop() {
    if (watching_) source_->unwatch();
    watching_ = false;
    lastAC_.reset();
}

void PowerMonitor::check() {
    const State state = stateOf(source_->read());
    // An unknown state leaves the last one in place: on, unknown, on gives no report.
    if (!state.ac) return;
    if (lastAC_ && *lastAC_ == *state.ac) return;
    lastAC_ = state.ac;
    if (onChange) onChange(*state.ac, state.percent, state.charging);
}

PowerMonitor::State PowerMonitor::stateOf(const std::optional<PowerSnapshot>& snapshot) {
    if (!snapshot) return {};
    State state{snapshot->externalPower, std::nullopt, std::nullopt};
    if (!snapshot->battery) return state;
    const PowerSnapshot::Battery& b = *snapshot->battery;
    // A zero or non-finite capacity would spoil the division, so the percentage stays empty.
    if (b.current && b.max && *b.max > 0 && std::isfinite(*b.current) && std::isfinite(*b.max)) {
        const double ratio = std::clamp(*b.current / *b.max * 100.0, 0.0, 100.0);
        state.percent = static_cast<int>(std::lround(ratio));
    }
    state.charging = b.charging;
    return state;
}

} // namespace kv
