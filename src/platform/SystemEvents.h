#pragma once
// Screen lock and unlock, sleep and wake, as the session reports them.
#include <functional>

namespace kv {

// Each callback runs on the main thread on a later turn of the event loop than the report that caused
// it, once per change: lock and unlock alternate, starting from unlocked, whichever source reports them.
// While started, going to sleep waits (within the system's delay limit) until `onWillSleep` has
// returned, so that what it writes is written before the machine suspends.
class SystemEvents {
public:
    virtual ~SystemEvents() = default;

    std::function<void()> onLock;
    std::function<void()> onUnlock;
    std::function<void()> onWillSleep;
    std::function<void()> onDidWake;

    virtual void start() = 0;
    // Stops listening and lets the system sleep without waiting for us.
    virtual void stop() = 0;
};

} // namespace kv
