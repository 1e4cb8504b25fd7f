#pragma once
// Main-thread timers behind a small interface, so that tests can advance virtual time.
#include "platform/Date.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace kv {

// Identifies one scheduled timer; 0 never names a timer.
using TimerId = std::uint64_t;

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `fn` once after `delay`. When `context` is given and destroyed before then, nothing runs.
    virtual TimerId after(Micros delay, std::function<void()> fn, QObject* context = nullptr) = 0;
    // Runs `fn` every `interval` until cancelled. `tolerance` lets the system coalesce wake-ups.
    virtual TimerId every(Micros interval, std::function<void()> fn, QObject* context = nullptr,
                          Micros tolerance = Micros(0)) = 0;
    // Cancels a pending timer; cancelling an unknown, fired or already cancelled timer does nothing.
    virtual void cancel(TimerId id) = 0;
    // Whether the timer is still pending (a one-shot timer that has fired is not).
    virtual bool isActive(TimerId id) const = 0;

    // The process-wide scheduler on the Qt main loop.
    static Scheduler& main();
};

// Cancels its timer when destroyed or reassigned. Handy for members that own one timer.
class ScopedTimer {
public:
    ScopedTimer() = default;
    explicit ScopedTimer(Scheduler* s) : scheduler_(s) {}
    ~ScopedTimer() { cancel(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

    void setScheduler(Scheduler* s) { cancel(); scheduler_ = s; }
    // Takes over a timer made elsewhere. A one-shot timer should rather be made with after(), which
    // forgets its id once it has fired.
    void reset(TimerId id) { cancel(); id_ = id; }
    // Runs `fn` once after `delay` on this object's scheduler, replacing the timer held so far. The id is
    // dropped before `fn` runs, so nothing later cancels a spent id (which a scheduler that has gone
    // away could not answer for) and `fn` may start the timer again.
    void after(Micros delay, std::function<void()> fn, QObject* context = nullptr) {
        cancel();
        id_ = scheduler_->after(
            delay,
            [this, fn = std::move(fn)] {
                id_ = 0;
                fn();
            },
            context);
    }
    void cancel() {
        if (id_ && scheduler_) scheduler_->cancel(id_);
        id_ = 0;
    }
    bool isActive() const { return id_ && scheduler_ && scheduler_->isActive(id_); }
    TimerId id() const { return id_; }

private:
    Scheduler* scheduler_ = nullptr;
    TimerId id_ = 0;
};

} // namespace kv
