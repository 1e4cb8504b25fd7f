#pragma once
// One connection to the sound server through libpulse on the main loop that keeps itself up: when the
// server goes away, or is not up yet, a new context is tried after a short back-off (1, 2, 4, 8 s,
// then every 8 s) until the connection is closed.
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <functional>

struct pa_context;
struct pa_glib_mainloop;

namespace kv {

class PulseConnection {
public:
    explicit PulseConnection(Scheduler& scheduler = Scheduler::main());
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects now and after every loss until close(). `onReady` runs each time a context becomes
    // ready (subscribe and list there); `onLost` each time a ready context ends: every operation
    // pending on it is cancelled without its callback. `onRefused`, when given, each time an attempt
    // ends before the context became ready (no server). False when libpulse cannot be set up at all.
    bool open(std::function<void(pa_context*)> onReady, std::function<void()> onLost,
              std::function<void()> onRefused = {});
    // Disconnects and stops retrying; no callback runs afterwards.
    void close();

    bool isOpen() const { return loop_ != nullptr; }
    // The ready context, or null.
    pa_context* ready() const { return ready_ ? context_ : nullptr; }
    // Delay before the next attempt after a failure.
    Micros retryDelay() const { return retryDelay_; }

    static constexpr Micros kFirstDelay = Micros(1'000'000);
    static constexpr Micros kLongestDelay = Micros(8'000'000);

private:
    void connect();
    void dropContext();
    void failed();
    static void onState(pa_context* c, void* self);

    Scheduler& scheduler_;
    ScopedTimer retry_;
    pa_glib_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    bool failedThisAttempt_ = false;
    Micros retryDelay_ = kFirstDelay;
    std::function<void(pa_context*)> onReady_;
    std::function<void()> onLost_;
    std::function<void()> onRefused_;
};

} // namespace kv
