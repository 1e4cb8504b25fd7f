#pragma once
// A spring described the way designers give it: the time of one undamped oscillation (`response`, in
// seconds) and how much of the critical damping it has (`damping`, 1 = no overshoot). Progress is a
// pure function of the time since the change, so a manual clock steps it exactly.
#include "platform/Scheduler.h"

#include <functional>

namespace kv {

class Clock;

struct Spring {
    double response = 0.24;
    double damping = 0.8;

    // Progress from 0 towards 1 `elapsed` seconds after the start; above 1 while it overshoots.
    double value(double elapsed) const;
    // Whether the motion has died out (within a thousandth of the target).
    bool settled(double elapsed) const;
};

// Runs a spring at 60 frames a second on the kit's clock and scheduler, calling `onFrame` with the
// progress each frame; the last frame gives exactly 1.
class SpringAnimation {
public:
    explicit SpringAnimation(Spring spring);

    std::function<void(double progress)> onFrame;

    void start();
    // Jumps to the end without frames in between.
    void finish();
    bool isRunning() const { return timer_.isActive(); }
    // 1 when not running.
    double progress() const { return progress_; }

private:
    void tick();

    Spring spring_;
    ScopedTimer timer_;
    Uptime start_{0};
    double progress_ = 1;
};

} // namespace kv
