#pragma once
// Paces the re-raising of windows kept on top: a change of the stacking is looked at on the next turn
// of the event loop, together with every change that comes by then, and a look that finds them covered
// raises them again, at most `kRaises` times in any `kSpan`. Past that the next look waits until the
// span has passed: a window manager or another program that keeps putting a window above them is not
// fought at the speed of the loop.
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <deque>
#include <functional>

namespace kv {

class RestackPacer {
public:
    static constexpr int kRaises = 6;
    static constexpr Micros kSpan = Micros(1'000'000);

    // `covered` tells whether the windows need raising; `raise` raises them.
    RestackPacer(Clock& clock, Scheduler& scheduler, std::function<bool()> covered, std::function<void()> raise);

    // The stacking changed.
    void changed();

private:
    void look();

    Clock& clock_;
    ScopedTimer timer_;
    std::function<bool()> covered_;
    std::function<void()> raise_;
    std::deque<Uptime> raised_; // the raises within the last span, oldest first
};

} // namespace kv
