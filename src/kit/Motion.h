#pragma once
// The desktop's Reduce Motion setting as the views read it: animations become immediate changes and
// looping animations stay still while it is on.
// Holds `MotionNotifier` and `AnimationPorts`, the clock and timers animations run on.
#include <QObject>

namespace kv {

class Clock;
class DesktopSettings;
class Scheduler;

// The clock and scheduler the kit's animations run on: the real ones unless a test sets its own.
struct AnimationPorts {
    Clock* clock;
    Scheduler* scheduler;
};
AnimationPorts animationPorts();
// Null restores the real clock or scheduler.
void setAnimationPorts(Clock* clock, Scheduler* scheduler);

// Off until a source says otherwise.
bool reduceMotion();
void setReduceMotion(bool on);

// Tells animated views that the setting changed.
class MotionNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static MotionNotifier& instance();

signals:
    void reduceMotionChanged(bool on);
};

// Sets the kit's Reduce Motion from `settings` now and on each change; takes over
// `settings.onReduceMotionChanged`.
void followDesktopMotion(DesktopSettings& settings);

} // namespace kv
