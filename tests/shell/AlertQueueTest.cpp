/*
 * Exercises the alert queue on virtual time: merging, the limit of three cards, hover holds and
 * timed dismissal. Helpers stamp alerts with the manual clock, tests push them, and wait()
 * advances the scheduler so that due timers fire. Pending timers in the scheduler are counted
 * alongside the cards, so a timer left behind by a card that has gone shows up.
 */
#include "shell/AlertQueue.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

class AlertQueueTest : public ::testing::Test {
protected:
    AlertQueueTest() {
        // Set only on the first queue. A test that builds a new one gets no counting unless it
        // sets this again.
        queue->onChange = [this] { ++changes; };
    }

    // Makes a new id on each call, so after a merge the id tells which of the two alerts the card
    // was kept from.
    SensorAlert sensor(const QString& app, Sensor s, bool first = false) {
        return {QUuid::createUuid(), app, app + QStringLiteral(" App"), {s}, first, clock.now(), 1, std::nullopt};
    }
    // Carries no app and no sensors; the kind alone decides which card it merges with.
    SensorAlert capture(CaptureFile::Kind kind) {
        return {QUuid::createUuid(), std::nullopt, std::nullopt, {}, false, clock.now(), 1, kind};
    }
    // Moves virtual time forward, firing due dismissals.
    void wait(double s) { sched.advance(s); }

    ManualClock clock;
    ManualScheduler sched{clock};
    // Declared after the scheduler it is built on, so it is destroyed first and can still cancel
    // its timers.
    std::unique_ptr<AlertQueue> queue = std::make_unique<AlertQueue>(sched);
    int changes = 0;
};

} // namespace

TEST_F(AlertQueueTest, MergesOneAppsSensorsInFixedOrderAndRestartsTheDismissal) {
    const SensorAlert camera = sensor("org.ex.Call", Sensor::camera);
    queue->push(camera);
    wait(2);
    const SensorAlert mic = sensor("org.ex.Call", Sensor::mic, true);
    queue->push(mic);
    ASSERT_EQ(queue->items().size(), 1u);
    const SensorAlert& card = queue->items()[0];
    // The merged card keeps the id of the first alert but takes the date of the second. Mic is
    // listed first although camera came first.
    EXPECT_EQ(card.id, camera.id);
    EXPECT_EQ(card.sensors, (std::vector<Sensor>{Sensor::mic, Sensor::camera}));
    EXPECT_EQ(card.count, 2);
    EXPECT_TRUE(card.firstTime);
    EXPECT_EQ(card.date, mic.date);
    EXPECT_EQ(card.title(), "org.ex.Call App");
    EXPECT_EQ(card.detail(), "Microphone + Camera access");
    EXPECT_EQ(changes, 2);
    // The merge came at 2 s, so the card is due at 14 s. This stops at 13.9, well after the first
    // timer would have fired at 12.
    wait(11.9);
    EXPECT_EQ(queue->items().size(), 1u); // 12 s counts from the merge
    wait(0.1);
    EXPECT_TRUE(queue->items().empty());
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(AlertQueueTest, MergeWindowComparesWithTheLatestDate) {
    const struct {
        double gap;
        int pushes;
        std::size_t cards;
    } cases[] = {{2.5, 5, 1}, {3.0, 2, 1}, {3.5, 2, 2}};
    for (const auto& c : cases) {
        // A fresh queue, so that no card of the previous row can take in this row's alerts.
        queue = std::make_unique<AlertQueue>(sched);
        for (int i = 0; i < c.pushes; ++i) {
            if (i) clock.setNow(clock.now() + kv::seconds(c.gap));
            queue->push(sensor("org.ex.A", Sensor::mic));
        }
        EXPECT_EQ(queue->items().size(), c.cards) << c.gap;
        if (c.cards == 1) {
            EXPECT_EQ(queue->items()[0].count, c.pushes) << c.gap;
        }
    }
    // Merging looks both ways in time: an alert dated before the card still merges.
    queue = std::make_unique<AlertQueue>(sched);
    queue->push(sensor("org.ex.A", Sensor::mic));
    SensorAlert earlier = sensor("org.ex.A", Sensor::screen);
    earlier.date -= kv::seconds(3);
    queue->push(earlier);
    EXPECT_EQ(queue->items().size(), 1u);
}

TEST_F(AlertQueueTest, CapturesMergeByKindAndNameTheirCount) {
    for (int i = 0; i < 3; ++i) queue->push(capture(CaptureFile::Kind::screenshot));
    queue->push(capture(CaptureFile::Kind::recording));
    ASSERT_EQ(queue->items().size(), 2u);
    // These references point into the queue's items and are read only before the next push, which
    // may move them.
    const SensorAlert& rec = queue->items()[0];
    const SensorAlert& shots = queue->items()[1];
    EXPECT_EQ(shots.title(), "3 screenshots saved");
    EXPECT_EQ(shots.detail(), "Verified by the screen capture tag");
    EXPECT_EQ(rec.title(), "Possible screen recording saved");
    EXPECT_EQ(rec.detail(), "Matched recording metadata or filename");
    EXPECT_EQ(capture(CaptureFile::Kind::screenshot).title(), "Screenshot saved");
    // A copy with its count raised shows the plural title without another push.
    SensorAlert recs = rec;
    recs.count = 2;
    EXPECT_EQ(recs.title(), "2 possible screen recordings saved");
    // A sensor alert never merges with a capture alert.
    queue->push(sensor("org.ex.A", Sensor::location));
    EXPECT_EQ(queue->items().size(), 3u);
    EXPECT_EQ(queue->items()[0].detail(), "Location access");
}

TEST_F(AlertQueueTest, AFourthCardPushesOutTheOldestWhoseTimerNeverFires) {
    const SensorAlert first = sensor("org.ex.1", Sensor::mic);
    queue->push(first);
    // The hold doesn't save the oldest card: the fourth push removes it and its hover is forgotten
    // as well.
    queue->hover(first.id, true);
    // Three different apps, so none of these pushes merges.
    for (const char* app : {"org.ex.2", "org.ex.3", "org.ex.4"}) queue->push(sensor(app, Sensor::camera));
    ASSERT_EQ(queue->items().size(), 3u);
    EXPECT_EQ(*queue->items()[0].bundleID, "org.ex.4");
    EXPECT_EQ(*queue->items()[2].bundleID, "org.ex.2");
    EXPECT_FALSE(queue->isHovered(first.id));
    EXPECT_FALSE(queue->hasTimer(first.id));
    EXPECT_EQ(sched.pendingCount(), 3u);
    const int before = changes;
    wait(12);
    EXPECT_TRUE(queue->items().empty());
    EXPECT_EQ(changes, before + 3); // one dismissal per card on screen, none for the evicted one
}

TEST_F(AlertQueueTest, HoverHoldsACardAndLeavingDismissesItFiveSecondsLater) {
    const SensorAlert a = sensor("org.ex.A", Sensor::mic);
    queue->push(a);
    queue->hover(a.id, true);
    const int pushed = changes;
    wait(30);
    ASSERT_EQ(queue->items().size(), 1u);
    EXPECT_EQ(changes, pushed); // hover calls no onChange

    // A merge into a hovered card arms nothing.
    queue->push(sensor("org.ex.A", Sensor::camera));
    // If the merge started a timer, the card would go away under a resting pointer.
    EXPECT_FALSE(queue->hasTimer(a.id));
    wait(30);
    ASSERT_EQ(queue->items().size(), 1u);

    queue->hover(a.id, false);
    wait(4);
    // Has to cancel the five-second timer, which has one second left; otherwise the card would go
    // during the next wait.
    queue->hover(a.id, true); // back before it went
    wait(10);
    ASSERT_EQ(queue->items().size(), 1u);
    queue->hover(a.id, false);
    wait(4.9);
    EXPECT_EQ(queue->items().size(), 1u);
    wait(0.1);
    EXPECT_TRUE(queue->items().empty());

    // Hovering a card that has gone does nothing and arms nothing.
    queue->hover(a.id, true);
    queue->hover(a.id, false);
    EXPECT_FALSE(queue->isHovered(a.id));
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(AlertQueueTest, DismissingCardsReleasesTheirTimersAndHovers) {
    const SensorAlert a = sensor("org.ex.A", Sensor::mic);
    const SensorAlert shot = capture(CaptureFile::Kind::screenshot);
    // Puts a2 outside the merge window, so com.A ends up with two cards. The alerts' dates decide
    // this, not the moment they are pushed.
    clock.setNow(clock.now() + std::chrono::seconds(10));
    const SensorAlert a2 = sensor("org.ex.A", Sensor::screen);
    const SensorAlert b = sensor("org.ex.B", Sensor::camera);
    for (const SensorAlert& x : {a, shot, a2}) queue->push(x);
    queue->hover(a2.id, true);
    queue->dismissAll("org.ex.A");
    ASSERT_EQ(queue->items().size(), 1u);
    EXPECT_EQ(queue->items()[0].id, shot.id); // an alert without an app never matches
    EXPECT_FALSE(queue->isHovered(a2.id));
    // The one timer left belongs to the screenshot.
    EXPECT_EQ(sched.pendingCount(), 1u);

    queue->push(b);
    int before = changes;
    queue->dismiss(QUuid::createUuid()); // unknown: nothing changes but onChange is still called
    EXPECT_EQ(queue->items().size(), 2u);
    EXPECT_EQ(changes, before + 1);
    queue->dismiss(b.id);
    EXPECT_EQ(queue->items().size(), 1u);
    EXPECT_FALSE(queue->hasTimer(b.id));
    EXPECT_EQ(sched.pendingCount(), 1u);
}

TEST_F(AlertQueueTest, TimersDieWithTheQueue) {
    queue->push(sensor("org.ex.A", Sensor::mic));
    // The card's timer is still armed here. Left in the scheduler, it would call into the
    // destroyed queue once 12 s had passed.
    queue.reset();
    wait(20); // nothing fires into a destroyed queue
    EXPECT_EQ(sched.pendingCount(), 0u);
}
