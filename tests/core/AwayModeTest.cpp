// Away mode in the model: device reports and input bursts recorded while locked, their trimming at
// unlock, the away report, and the monitors following the settings.
#include "ModelFixture.h"

namespace kv::test {
namespace {

// The fixture starts the model before each test body. The tests then act through the doubles for
// the system, the input and the device monitors, move time with sched, and read the outcome from
// the store or from the model's away report.
class AwayModeTest : public ModelFixture {
protected:
    AwayModeTest() { model->start(); }

    // The history's away events, oldest first.
    QList<WatchEvent> deviceEvents() const {
        // The store lists the newest event first, so prepending while walking it turns the order
        // round. Sensor uses have no device and are left out.
        QList<WatchEvent> out;
        for (const WatchEvent& e : store->events())
            if (e.device) out.prepend(e);
        return out;
    }
    // A monitor report as it arrives: handled on a later turn of the main loop.
    void press(DeviceKind kind, const QString& label, Date when) {
        // The time passed is that of the input itself and may differ from clock.now(): the burst
        // test passes times that still lie ahead of the clock.
        input->onActivity(kind, label, when);
        sched.runDue();
    }
    int reports = 0;
    void countReports() { model->onAwayReport = [this] { ++reports; }; }
};

// At unlock the recorded input is cut 15 seconds back. A burst reaching past the cut ends at its
// last press at or before it, and one that began after the cut disappears whole.
TEST_F(AwayModeTest, BurstsAreTrimmedByFifteenSecondsAtUnlock) {
    struct Expected {
        const char* title;
        double start, end; // seconds relative to the unlock
    };
    struct Case {
        const char* name;
        std::vector<std::pair<DeviceKind, double>> inputs; // kind, seconds relative to the unlock
        std::vector<Expected> kept;
    };
    // One press a second from -40 to 0, 41 in all. The press at exactly -15 survives and those
    // from -14 on go, which shows that the limit itself counts as kept.
    const auto typing = [] {
        std::vector<std::pair<DeviceKind, double>> v;
        for (int s = -40; s <= 0; ++s) v.emplace_back(DeviceKind::keyboard, s);
        return v;
    }();
    // Gaps decide what forms a burst: the keyboard presses at -30 and -25 join despite the pointer
    // move between them, while -90 and -10 stay apart. In the last case the press at -50 arrives
    // second yet is expected first, because the events are ordered by start and not by arrival.
    const Case cases[] = {
        {"a single press at -20 is kept", {{DeviceKind::keyboard, -20}}, {{"Keyboard used", -20, -20}}},
        {"a single move at -5 is removed", {{DeviceKind::pointer, -5}}, {}},
        {"continuous typing ends at the last press 15 s before", typing, {{"Keyboard used", -40, -15}}},
        {"of two bursts the second is removed",
         {{DeviceKind::keyboard, -90}, {DeviceKind::keyboard, -10}},
         {{"Keyboard used", -90, -90}}},
        {"devices keep bursts of their own",
         {{DeviceKind::keyboard, -30}, {DeviceKind::pointer, -29}, {DeviceKind::keyboard, -25}},
         {{"Keyboard used", -30, -25}, {"Mouse or trackpad used", -29, -29}}},
        {"a clock set back starts a new burst",
         {{DeviceKind::keyboard, -20}, {DeviceKind::keyboard, -50}},
         {{"Keyboard used", -50, -50}, {"Keyboard used", -20, -20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model and one store, so events left by the case before would spoil
        // the count.
        store->clear();
        system->lock();
        // The unlock time is fixed in advance because the inputs are given relative to it. With
        // 200 seconds, even the input at -90 falls 110 seconds after the lock.
        const Date unlock = clock.now() + std::chrono::seconds(200);
        for (const auto& [kind, s] : c.inputs)
            press(kind, kind == DeviceKind::keyboard ? "Built-in keyboard" : "Mouse or trackpad", unlock + kv::seconds(s));
        // This must be the same 200 seconds as above, or the real unlock would miss the moment the
        // expected times are measured from.
        sched.advance(200.0);
        system->unlock();

        const QList<WatchEvent> got = deviceEvents();
        // The size has to match before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), qsizetype(c.kept.size()));
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].title, c.kept[i].title);
            EXPECT_EQ(got[i].start, unlock + kv::seconds(c.kept[i].start));
            EXPECT_EQ(got[i].end, unlock + kv::seconds(c.kept[i].end));
            EXPECT_FALSE(got[i].interrupted);
        }
    }
}

TEST_F(AwayModeTest, InputEventsNameTheDevice) {
    system->lock();
    press(DeviceKind::pointer, "Built-in trackpad", clock.now());
    press(DeviceKind::keyboard, "USB keyboard", clock.now());
    // A minute puts both inputs well before the 15-second cut, so the unlock keeps them.
    sched.advance(60.0);
    system->unlock();
    const QList<WatchEvent> got = deviceEvents();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].device, DeviceKind::pointer);
    // The title follows the label and not just the kind: a pointer labelled "Mouse or trackpad"
    // gives "Mouse or trackpad used" in the burst test.
    EXPECT_EQ(got[0].title, "Trackpad used");
    EXPECT_EQ(got[0].detail, "Built-in trackpad");
    EXPECT_EQ(got[1].device, DeviceKind::keyboard);
    EXPECT_EQ(got[1].detail, "USB keyboard");
    EXPECT_TRUE(got[0].whileAway && got[1].whileAway);
}

TEST_F(AwayModeTest, DeviceReportsAreRecordedOnlyWhileLockedWithTheirKindTracked) {
    // Unlocked: the monitors do not run, and a stray report is dropped.
    EXPECT_FALSE(usb->running || power->running || lid->running);
    usb->onDisk("External drive connected", "\u201CStick\u201D");
    sched.runDue();
    EXPECT_TRUE(deviceEvents().isEmpty());

    settings.setTrackUSB(false);
    sched.runDue();
    system->lock();
    EXPECT_TRUE(lid->running && power->running && input->running);
    EXPECT_FALSE(usb->running);
    sched.advance(10.0);
    // Power arrives as bare values, and false with 80 becomes "External power disconnected" and
    // "On battery · 80%". The lid's title and detail are stored as passed.
    power->onChange(false, 80, false);
    lid->onEvent("Lid closed", "Clamshell closed");
    usb->onDisk("External drive connected", "\u201CStick\u201D");
    sched.runDue();
    const Date handled = clock.now();
    // A report still queued when the unlock is handled is dropped.
    lid->onEvent("Lid opened", "Clamshell open");
    system->unlock();
    // This turn hands over the queued lid report. Without it the report would merely be pending
    // and the count below would prove nothing about dropping it.
    sched.runDue();

    const QList<WatchEvent> got = deviceEvents();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].device, DeviceKind::powerOut);
    EXPECT_EQ(got[0].title, "External power disconnected");
    EXPECT_EQ(got[0].detail, "On battery \u00B7 80%");
    EXPECT_EQ(got[1].device, DeviceKind::lid);
    EXPECT_EQ(got[1].title, "Lid closed");
    EXPECT_EQ(got[1].detail, "Clamshell closed");
    for (const WatchEvent& e : got) {
        EXPECT_EQ(e.start, handled);
        EXPECT_EQ(e.end, handled);
        EXPECT_TRUE(e.whileAway);
    }
    EXPECT_FALSE(lid->running || power->running || input->running);
}

TEST_F(AwayModeTest, TheReportHoldsTheAwayEventsAndTheSensorUsesThatSpannedTheLock) {
    countReports();
    const Key mic = key(Sensor::mic, "com.talk"), cam = key(Sensor::camera, "com.cam");
    // Each report holds the full set of uses now active, so leaving the camera out of the next one
    // is what ends it.
    report({mic, cam});
    sched.advance(5.0);
    report({mic});
    sched.advance(3.0); // the camera's grace is over: its session ended before the lock
    system->lock();
    sched.advance(30.0);
    lid->onEvent("Lid closed", "Clamshell closed");
    sched.runDue();
    // Together with the 30 seconds before the lid event this makes the 120 seconds expected as the
    // away time.
    sched.advance(90.0);
    system->unlock();

    EXPECT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(model->awayDuration(), 120.0);
    QStringList got;
    for (const WatchEvent& e : model->awayEvents()) got << (e.sensor ? toString(*e.sensor) : *e.title);
    EXPECT_EQ(got, (QStringList{"Lid closed", "mic"})) << "in the store's order, newest first";
    EXPECT_FALSE(model->awayEvents()[1].end) << "still live";
    for (const WatchEvent& e : model->awayEvents()) EXPECT_NE(e.sensor, Sensor::camera);

    // A second lock with nothing happening: the report is made again but nothing is shown.
    report({});
    sched.advance(3.0);
    system->lock();
    sched.advance(10.0);
    system->unlock();
    EXPECT_TRUE(model->awayEvents().isEmpty());
    EXPECT_DOUBLE_EQ(model->awayDuration(), 10.0);
    // The duration was replaced by 10 seconds, yet the callback did not run a second time because
    // the new report is empty.
    EXPECT_EQ(reports, 1);
}

TEST_F(AwayModeTest, AwayModeSwitchedOffWhileLockedStopsTheMonitorsAndShowsNoReport) {
    countReports();
    report({key(Sensor::mic, "com.talk")});
    sched.advance(1.0);
    system->lock();
    ASSERT_TRUE(lid->running && input->running && power->running && usb->running);
    settings.setAwayMode(false);
    EXPECT_TRUE(lid->running) << "the monitors follow on the next turn";
    sched.runDue();
    EXPECT_FALSE(lid->running || input->running || power->running || usb->running);
    lid->onEvent("Lid closed", "Clamshell closed");
    press(DeviceKind::keyboard, "Built-in keyboard", clock.now());
    sched.advance(60.0);
    system->unlock();

    EXPECT_TRUE(deviceEvents().isEmpty());
    EXPECT_EQ(model->awayEvents().size(), 1) << "the microphone use is still collected";
    EXPECT_EQ(reports, 0);
    // The use began one second before the lock, and spanning the lock does not mark it as
    // whileAway.
    EXPECT_FALSE(sessions()[0].whileAway);
}

TEST_F(AwayModeTest, ASecondLockKeepsTheFirstStartAndItsBursts) {
    countReports();
    system->lock();
    const Date first = clock.now();
    press(DeviceKind::keyboard, "Built-in keyboard", first);
    sched.advance(40.0);
    system->lock();
    // This press comes 40 seconds after the first and still extends its burst. Had the second lock
    // started afresh, the event would begin here instead of at the first lock.
    press(DeviceKind::keyboard, "Built-in keyboard", clock.now());
    sched.advance(60.0);
    system->unlock();
    EXPECT_DOUBLE_EQ(model->awayDuration(), 100.0);
    ASSERT_EQ(deviceEvents().size(), 1);
    EXPECT_EQ(deviceEvents()[0].start, first);
    EXPECT_EQ(deviceEvents()[0].end, first + std::chrono::seconds(40));

    // An unlock without a lock reports nothing and keeps the last report.
    system->unlock();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(model->awayEvents().size(), 1);
    EXPECT_FALSE(model->isLocked());
}

TEST_F(AwayModeTest, WakeWhileLockedRunsTheAwayMonitorsAgain) {
    system->lock();
    system->willSleep();
    EXPECT_FALSE(lid->running || input->running || power->running || usb->running);
    system->didWake();
    EXPECT_TRUE(lid->running && input->running && power->running && usb->running);
    system->unlock();
    // The same sleep and wake after the unlock must leave the monitors stopped: waking starts them
    // only if the session is locked.
    system->willSleep();
    system->didWake();
    EXPECT_FALSE(lid->running || input->running || power->running || usb->running);
}

} // namespace
} // namespace kv::test
