/*
 * Checks on simulated time how lid readings become events. With an angle sensor the monitor polls
 * every second and reports a movement once the lid has been still for more than 1.5 s; without one
 * it polls every 2 s and reports changes between open and closed. The fake source hands out one
 * reading per poll, the first of them at start, so the readings must be set before start is
 * called. The tests then advance the scheduler tick by tick and compare the collected events.
 */
#include "sources/LidMonitor.h"
#include "support/FakeLidSource.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

struct Lid {
    ManualClock clock;
    ManualScheduler sched{clock};
    FakeLidSource* source;
    LidMonitor monitor;
    std::vector<std::pair<QString, QString>> events;

    Lid() : Lid(std::make_unique<FakeLidSource>()) {}
    // The pointer is saved before the source moves into the monitor, so that tests can change the
    // readings while it runs. It relies on source being declared before monitor.
    explicit Lid(std::unique_ptr<FakeLidSource> s) : source(s.get()), monitor(std::move(s), clock, sched) {
        monitor.onEvent = [this](const QString& t, const QString& d) { events.push_back({t, d}); };
    }
};

} // namespace

// Angles are read once at start, then once per 1 s tick.
TEST(LidMonitor, AngleMovementTable) {
    struct Case {
        const char* name;
        std::vector<int> angles;
        std::vector<std::pair<QString, QString>> events;
    };
    // In the second row 120 is first read at 1 s, has been still for 1 s at 2 s, and is reported
    // at 3 s. After an unusable reading the next good one becomes the new stable angle, so the
    // return to 120 is no movement from 100.
    const std::vector<Case> cases{
        {"drift below five degrees", {100, 100, 103, 104, 104, 104}, {}},
        {"a movement once still for more than 1.5 s", {100, 120, 120, 120}, {{"Lid moved", "100° → 120°"}}},
        {"back to near the start", {100, 120, 101, 101, 101, 101}, {}},
        {"closing fully", {112, 60, 0, 0, 0}, {{"Lid moved", "112° → 0°"}}},
        {"a reading above 360 abandons the movement", {100, 120, 361, 120, 120, 120}, {}},
        {"a failed request abandons the movement", {100, 120, FakeLidSource::kFail, 120, 120}, {}},
        {"a short report abandons the movement", {100, 120, FakeLidSource::kShort, 120, 120}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lid lid;
        lid.source->angles.assign(c.angles.begin(), c.angles.end());
        lid.monitor.start();
        // The first angle is read by start itself, which leaves one tick for each of the others.
        lid.sched.advance(double(c.angles.size() - 1));
        EXPECT_EQ(lid.events, c.events);
    }
}

TEST(LidMonitor, ReportsOnlyAfterStillnessAndMeasuresDriftFromTheStableAngle) {
    Lid lid;
    lid.source->angles = {100, 120, 120};
    lid.monitor.start();
    lid.sched.advance(2.0); // movement began at 1 s, 1.0 s still: not yet
    EXPECT_TRUE(lid.events.empty());
    lid.sched.advance(1.0); // 2.0 s still
    ASSERT_EQ(lid.events.size(), 1u);

    // From the new stable angle 120, small steps add up to a movement.
    lid.events.clear();
    // The steps of 2, 2 and 1 degrees are each below five, but they are measured from 120. The
    // third reaches 125 and begins the movement, and at the fifth it has been still for 2 s.
    lid.source->angles = {122, 124, 125, 125, 125};
    lid.sched.advance(5.0);
    ASSERT_EQ(lid.events.size(), 1u);
    EXPECT_EQ(lid.events[0].second, QStringLiteral("120° → 125°"));
}

TEST(LidMonitor, AMovementThatKeepsChangingWaitsForStillness) {
    Lid lid;
    lid.source->angles = {100, 110, 120, 130, 140, 140, 140};
    lid.monitor.start();
    lid.sched.advance(5.0); // last change at 4 s: still only 1 s at 5 s
    EXPECT_TRUE(lid.events.empty());
    lid.sched.advance(1.0);
    ASSERT_EQ(lid.events.size(), 1u);
    // The event spans the whole movement, from the last stable angle to the final one, and leaves
    // out the stops at 110, 120 and 130.
    EXPECT_EQ(lid.events[0].second, QStringLiteral("100° → 140°"));
}

// The sensor is looked for at start and sets the poll period: 1 s with it, 2 s without.
TEST(LidMonitor, PollPeriodFollowsTheSensorAtStart) {
    Lid withSensor;
    withSensor.source->angles = {90};
    withSensor.monitor.start();
    EXPECT_TRUE(withSensor.monitor.hasAngleSensor());
    EXPECT_EQ(withSensor.sched.nextDue(), seconds(1.0));

    Lid without;
    without.source->hasSensor = false;
    without.monitor.start();
    EXPECT_FALSE(without.monitor.hasAngleSensor());
    EXPECT_EQ(without.sched.nextDue(), seconds(2.0));

    without.monitor.stop();
    EXPECT_FALSE(without.monitor.isRunning());
    EXPECT_EQ(without.sched.pendingCount(), 0u);
    EXPECT_GE(without.source->closes, 1);
}

TEST(LidMonitor, ClamshellReportsChangesFromAKnownState) {
    struct Case {
        const char* name;
        std::vector<std::optional<bool>> states; // at start, then one per 2 s tick
        std::vector<std::pair<QString, QString>> events;
    };
    // An event needs two known states in a row that differ. An unknown reading wipes out the
    // earlier state, so open, unknown, closed gives nothing, although the lid did close.
    const std::vector<Case> cases{
        {"closing once", {false, true, true, true}, {{"Lid closed", "Lid shut"}}},
        {"opening", {true, false}, {{"Lid opened", "Lid lifted"}}},
        {"unknown at start", {std::nullopt, true, true}, {}},
        {"unknown in between forgets the state", {false, std::nullopt, true}, {}},
        {"closed and opened again", {false, true, false}, {{"Lid closed", "Lid shut"}, {"Lid opened", "Lid lifted"}}},
        {"no clamshell at all", {std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lid lid;
        lid.source->hasSensor = false;
        lid.source->clamshell.assign(c.states.begin(), c.states.end());
        lid.monitor.start();
        EXPECT_TRUE(lid.events.empty()); // nothing at start itself
        // Start uses up the first state, so the rest take one tick of 2 s each.
        lid.sched.advance(2.0 * double(c.states.size() - 1));
        EXPECT_EQ(lid.events, c.events);
    }
}

// The closing is reported at the first tick, so the open state must have been read at start, while
// the sensor still worked. The period chosen at start stays at 1 s after the sensor fails.
TEST(LidMonitor, ASensorThatFailsLaterFallsBackToTheClamshellAtTheSamePeriod) {
    Lid lid;
    lid.source->angles = {100, FakeLidSource::kFail};
    lid.source->clamshell = {false, true};
    lid.monitor.start();
    lid.sched.advance(1.0);
    ASSERT_EQ(lid.events.size(), 1u);
    EXPECT_EQ(lid.events[0].first, QStringLiteral("Lid closed"));
    EXPECT_EQ(lid.sched.nextDue(), seconds(1.0));
}

TEST(LidMonitor, StopEndsPollingAndARestartBeginsAfresh) {
    Lid lid;
    lid.source->angles = {100, 130};
    lid.monitor.start();
    lid.sched.advance(1.0); // a movement begins
    lid.monitor.stop();
    lid.sched.advance(10.0);
    EXPECT_TRUE(lid.events.empty());
    // The restart must take 130 as its stable angle. If the 100 from before the stop were kept,
    // the lid would seem to have moved by 30 degrees.
    lid.source->angles = {130, 130, 130};
    lid.monitor.start(); // stable is now 130: nothing to report
    lid.sched.advance(5.0);
    EXPECT_TRUE(lid.events.empty());
}
