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
    ctx.reset();
    s.advance(7.0);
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
    QCoreApplication::processEvents();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(s.isActive(ia));
}
