#include "kit/Motion.h"

#include "platform/DesktopSettings.h"

namespace kv {
namespace {
bool g_reduceMotion = false;
} // namespace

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
