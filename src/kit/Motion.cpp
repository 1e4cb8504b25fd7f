/*
 * Keeps one process-wide Reduce Motion flag and optional overrides for the clock and scheduler.
 * The desktop's value goes through setReduceMotion, which stores it before emitting, so a slot
 * that calls reduceMotion() already sees the new value; setting an equal value emits nothing.
 */
#include "kit/Motion.h"

#include "platform/Clock.h"
#include "platform/DesktopSettings.h"
#include "platform/Scheduler.h"

namespace kv {
namespace {
bool g_reduceMotion = false;
Clock* g_clock = nullptr;
Scheduler* g_scheduler = nullptr;
} // namespace

AnimationPorts animationPorts() {
    // Each null falls back separately, so a caller can replace just one of the two.
    return {g_clock ? g_clock : &Clock::system(), g_scheduler ? g_scheduler : &Scheduler::main()};
}

void setAnimationPorts(Clock* clock, Scheduler* scheduler) {
    g_clock = clock;
    g_scheduler = scheduler;
}

bool reduceMotion() { return g_reduceMotion; }

void setReduceMotion(bool on) {
    if (on == g_reduceMotion) return;
    g_reduceMotion = on;
    emit MotionNotifier::instance().reduceMotionChanged(on);
}

MotionNotifier& MotionNotifier::instance() {
    static MotionNotifier* notifier = new MotionNotifier; // lives for the process
    return *notifier;
}

void followDesktopMotion(DesktopSettings& settings) {
    settings.onReduceMotionChanged = [](bool on) { setReduceMotion(on); };
    setReduceMotion(settings.reduceMotion());
}

} // namespace kv
