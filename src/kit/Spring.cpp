/*
 * Turns the time since a start into spring progress and hands it to a callback. On each timer tick
 * SpringAnimation asks its Spring whether the motion has settled, and only then for a value. Both
 * a natural end and a forced one go through finish().
 */
#include "kit/Spring.h"

#include "kit/Motion.h"
#include "platform/Clock.h"

#include <cmath>

namespace kv {

double Spring::value(double t) const {
    if (t <= 0) return 0;
    const double w0 = 2 * M_PI / response;
    if (damping >= 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    const double wd = w0 * std::sqrt(1 - damping * damping);
    const double decay = std::exp(-damping * w0 * t);
    return 1 - decay * (std::cos(wd * t) + damping * w0 / wd * std::sin(wd * t));
}

bool Spring::settled(double t) const {
    const double w0 = 2 * M_PI / response;
    if (damping >= 1) return std::exp(-w0 * t) * (1 + w0 * t) < 1e-3;
    const double wd = w0 * std::sqrt(1 - damping * damping);
    // Tests the bound of the swing, not its momentary value, so crossing the target midway does
    // not count as settled. With the defaults, 2.33 * exp(-20.9 t) drops below 0.001 after about
    // 0.37 s.
    return std::exp(-damping * w0 * t) * (1 + damping * w0 / wd) < 1e-3;
}

SpringAnimation::SpringAnimation(Spring spring) : spring_(spring) {}

void SpringAnimation::start() {
    const AnimationPorts ports = animationPorts();
    timer_.setScheduler(ports.scheduler);
    start_ = ports.clock->uptime();
    progress_ = 0;
    timer_.reset(ports.scheduler->every(seconds(1.0 / 60), [this] { tick(); }));
}

void SpringAnimation::finish() {
    // Cancelled before the callback, so `onFrame` sees isRunning() as false and a start() made
    // from it keeps its new timer.
    timer_.cancel();
    progress_ = 1;
    if (onFrame) onFrame(1);
}

void SpringAnimation::tick() {
    const double elapsed = std::chrono::duration<double>(animationPorts().clock->uptime() - start_).count();
    if (spring_.settled(elapsed)) {
        finish();
        return;
    }
    progress_ = spring_.value(elapsed);
    if (onFrame) onFrame(progress_);
}

} // namespace kv
