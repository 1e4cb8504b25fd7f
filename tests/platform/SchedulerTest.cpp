/*
 * Checks what timers promise on the manual and the Qt scheduler, and on ScopedTimer, which holds
 * one timer and cancels it when it goes. The manual tests move time with advance(), so order and
 * due times are exact, while the Qt test has to turn the event loop itself. The ScopedTimer test
 * goes through a counting wrapper, which makes the holder's cancels visible.
 */
#include "platform/QtScheduler.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;

TEST(ManualScheduler, FiresDueTimersInTimeOrderWithTheClockAtEachDueTime) {
    ManualClock clock;
    ManualScheduler s(clock);
    const Uptime t0 = clock.uptime();
    std::vector<std::pair<int, Micros>> fired;
    s.after(3s, [&] { fired.push_back({3, clock.uptime() - t0}); });
    s.after(1s, [&] { fired.push_back({1, clock.uptime() - t0}); });
    s.after(1s, [&] { fired.push_back({11, clock.uptime() - t0}); }); // same instant: creation order
    s.after(5s, [&] { fired.push_back({5, clock.uptime() - t0}); });
    s.advance(4.0);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(1, Micros(1s)));
    EXPECT_EQ(fired[1], std::make_pair(11, Micros(1s)));
    EXPECT_EQ(fired[2], std::make_pair(3, Micros(3s)));
    // The clock ends at the 4 s asked for, not at the last timer fired at 3 s; the 5 s timer is
    // the one still pending.
    EXPECT_EQ(clock.uptime() - t0, Micros(4s));
    EXPECT_EQ(s.pendingCount(), 1u);
}

TEST(ManualScheduler, RepeatingTimersCancelAndContext) {
    ManualClock clock;
    ManualScheduler s(clock);
    int ticks = 0, once = 0, ctxRuns = 0;
    const TimerId rep = s.every(2s, [&] { ++ticks; });
    const TimerId one = s.after(1s, [&] { ++once; });
    s.cancel(one);
    s.cancel(one); // twice is harmless
    EXPECT_FALSE(s.isActive(one));
    auto ctx = std::make_unique<QObject>();
    s.after(1s, [&] { ++ctxRuns; }, ctx.get());
    // The context object dies before the timer is due, which must keep the callback from running.
    ctx.reset();
    s.advance(7.0);
    // Due at 2, 4 and 6 s within the 7 s advance.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ctxRuns, 0);
    EXPECT_TRUE(s.isActive(rep));
    s.cancel(rep);
    s.advance(10.0);
    EXPECT_EQ(ticks, 3);
}

TEST(ManualScheduler, TimersScheduledWhileFiringRunWhenDueWithinTheSameAdvance) {
    ManualClock clock;
    ManualScheduler s(clock);
    std::vector<int> order;
    // At 1 s this pushes 1 and adds timers due at 2 s and, with no delay, at 1 s. The latter runs
    // next in the same advance, then the other, which gives 1, 0, 2.
    s.after(1s, [&] {
        order.push_back(1);
        s.after(1s, [&] { order.push_back(2); });
        s.after(0s, [&] { order.push_back(0); });
    });
    s.advance(2.5);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

TEST(ManualScheduler, ATimerMayCancelItselfOrAnother) {
    ManualClock clock;
    ManualScheduler s(clock);
    int a = 0, b = 0;
    TimerId idB = 0;
    // The ids are captured by reference, since neither is known yet when the callback is made.
    // Both timers are due at 1 s and this one was created first, so it runs first and must stop
    // the other at that same instant.
    TimerId idA = s.every(1s, [&] { ++a; s.cancel(idA); s.cancel(idB); });
    idB = s.after(1s, [&] { ++b; });
    s.advance(5.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

// The Qt scheduler runs on the real event loop; only zero-delay timers are used, so nothing waits.
TEST(QtScheduler, RunsOneShotsOnceAndHonoursCancelAndContext) {
    QtScheduler s;
    int a = 0, b = 0, c = 0;
    const TimerId ia = s.after(0us, [&] { ++a; });
    const TimerId ib = s.after(0us, [&] { ++b; });
    s.cancel(ib);
    auto ctx = std::make_unique<QObject>();
    s.after(0us, [&] { ++c; }, ctx.get());
    ctx.reset();
    EXPECT_TRUE(s.isActive(ia));
    QElapsedTimer t;
    t.start();
    while (s.isActive(ia) && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more turn gives a cancelled, orphaned or repeated callback the chance to show up before
    // the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(s.isActive(ia));
}

namespace {

// Passes timers on to a manual scheduler and counts the cancels it is asked for.
class CountingScheduler final : public Scheduler {
public:
    explicit CountingScheduler(ManualScheduler& inner) : inner_(inner) {}
    TimerId after(Micros d, std::function<void()> fn, QObject* c = nullptr) override { return inner_.after(d, std::move(fn), c); }
    TimerId every(Micros i, std::function<void()> fn, QObject* c = nullptr, Micros t = Micros(0)) override {
        return inner_.every(i, std::move(fn), c, t);
    }
    void cancel(TimerId id) override {
        ++cancels;
        inner_.cancel(id);
    }
    bool isActive(TimerId id) const override { return inner_.isActive(id); }
    int cancels = 0;

private:
    // Not owned, so the manual scheduler must outlive the wrapper.
    ManualScheduler& inner_;
};

} // namespace

// A one-shot timer that has fired is forgotten: nothing later asks the scheduler about its spent id,
// which matters when the scheduler goes away before the holder.
TEST(ScopedTimer, AFiredOneShotIsForgottenAndMayRearmItself) {
    ManualClock clock;
    ManualScheduler manual(clock);
    // Both are on the heap so that the test can destroy the scheduler before the timer that points
    // to it.
    auto counting = std::make_unique<CountingScheduler>(manual);
    auto timer = std::make_unique<ScopedTimer>(counting.get());
    int runs = 0;
    // The callback rearms the timer from inside its own run: the runs at 1 s and 2 s set the next
    // one, the run at 3 s does not.
    std::function<void()> tick = [&] {
        if (++runs < 3) timer->after(1s, tick);
    };
    timer->after(1s, tick);
    manual.advance(10.0);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(timer->id(), 0u);
    EXPECT_FALSE(timer->isActive());
    // Rearming must not cancel the id that has just fired, or this would count the rearms.
    EXPECT_EQ(counting->cancels, 0);

    counting.reset(); // the scheduler goes first
    timer.reset();    // and the holder asks nothing of it

    // A pending one is still cancelled by its holder.
    CountingScheduler again(manual);
    {
        // Leaving the block destroys the holder with its timer still pending, which is the one
        // cancel counted below.
        ScopedTimer pending(&again);
        pending.after(5s, [&] { ++runs; });
    }
    manual.advance(10.0);
    EXPECT_EQ(again.cancels, 1);
    EXPECT_EQ(runs, 3);
}
