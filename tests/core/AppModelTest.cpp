// The activity model's lifecycle: start and shutdown in order, sleep and wake, reconnecting, the
// hourly prune, the settings it follows and the screen lock.
#include "ModelFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace kv::test {
namespace {

class AppModelTest : public ModelFixture {
protected:
    // A finished event that leaves the 30-day history `minutes` after the fixture's start.
    QUuid insertAgingEvent(double minutes) {
        // The event ends 30 days before the start plus the given minutes. With -1 it is already a
        // minute past the limit when the test begins; with 30 it passes the limit half an hour
        // later.
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.device = DeviceKind::usb;
        e.start = start - std::chrono::days(30) + kv::seconds(minutes * 60);
        e.end = e.start;
        store->insert(e);
        return e.id;
    }
    // Everything the shell would see as live use, for checking that nothing is left over.
    void lockWithAllAwayMonitors() {
        // Needs a started model and the default settings, under which all four devices are
        // tracked. The monitors start within lock() itself, so no scheduler turn is needed before
        // the check.
        system->lock();
        ASSERT_TRUE(lid->running && input->running && power->running && usb->running);
    }
    // Reads the file itself rather than the store's memory, so a test can tell what was saved from
    // what is merely held. A file that is missing or holds no JSON array gives an empty array.
    QJsonArray eventsOnDisk() const {
        QFile f(store->eventsPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }
};

TEST_F(AppModelTest, StartConnectsOnceInOrder) {
    // Switched on before the start, so the start itself has to bring up the speaker guard.
    settings.setSpeakerGuard(true);
    input->access = true;
    int grantedAssignments = 0;
    QObject::connect(model.get(), &AppModel::inputAccessGrantedChanged, [&] { ++grantedAssignments; });
    const QUuid old = insertAgingEvent(-1);

    model->start();
    EXPECT_EQ(log.calls, (QStringList{"sensors.start", "speaker.start", "system.start"}));
    EXPECT_TRUE(model->inputAccessGranted());
    EXPECT_EQ(grantedAssignments, 1);
    EXPECT_FALSE(event(old)) << "pruned at start";
    EXPECT_TRUE(feed->onSnapshot && feed->onDisconnect);
    EXPECT_TRUE(system->onLock && system->onUnlock && system->onWillSleep && system->onDidWake);

    // A second start subscribes nothing twice.
    model->start();
    EXPECT_EQ(log.calls.size(), 3);
    settings.setSpeakerGuard(false);
    settings.setSpeakerGuard(true); // the current value counts as a change
    // Had the second start connected the settings again, each change would act twice and this list
    // would be longer. The single alert below checks the same for the sensor feed.
    EXPECT_EQ(log.of("speaker"), (QStringList{"speaker.start", "speaker.stop", "speaker.start"}));
    report({key(Sensor::mic, "com.a")});
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(AppModelTest, ShutdownStopsEverythingInOrderAndWritesTheInterruptedSessions) {
    settings.setSpeakerGuard(true);
    model->start();
    lockWithAllAwayMonitors();
    const Key cam = key(Sensor::camera, "com.a"), mic = key(Sensor::mic, "com.b");
    report({cam, mic});
    sched.advance(1.0);
    // The camera drops out of the report here. Its session stays open through a grace period that
    // has not run out 1.5 seconds later, so shutdown finds one session in its grace and one still
    // live.
    const Date missing = clock.now();
    report({mic});
    sched.advance(1.5);
    log.calls.clear();
    // Reset so that the count below covers only what shutdown publishes: one change to an empty
    // list, not one for each session.
    activeChanges = 0;

    model->shutdown();
    EXPECT_EQ(log.calls, (QStringList{"sensors.stop", "capture.stop", "lid.stop", "input.stop", "power.stop",
                                      "usb.stop", "speaker.stop", "system.stop"}));
    // The callbacks are cleared, so a late lock or wake has no handler left to call.
    EXPECT_FALSE(system->onLock || system->onUnlock || system->onWillSleep || system->onDidWake);
    EXPECT_EQ(model->monitorStatus(), Status::waiting);
    EXPECT_TRUE(model->active().isEmpty());
    EXPECT_EQ(activeChanges, 1);

    // Both history files are on disk when shutdown returns, with both sessions ended as interrupted.
    EXPECT_TRUE(QFile::exists(store->statePath()));
    const QJsonArray disk = eventsOnDisk();
    ASSERT_EQ(disk.size(), 2);
    for (const auto& v : disk) {
        const auto e = WatchEvent::fromJson(v.toObject());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->interrupted, true);
        // The camera's session ends when it went missing, not at shutdown. The clock has not moved
        // since shutdown, so now() is still the mic's end.
        const Date expected = e->sensor == Sensor::camera ? missing : clock.now();
        EXPECT_EQ(e->end, std::chrono::floor<std::chrono::seconds>(expected)) << "stored in whole seconds";
    }

    // Nothing runs afterwards: no grace, no hourly prune, no second start.
    const QUuid aging = insertAgingEvent(30);
    sched.advance(7200.0);
    EXPECT_TRUE(event(aging));
    model->start();
    // These are the eight stop calls of the shutdown, so the start just above added none.
    EXPECT_EQ(log.calls.size(), 8);
}

TEST_F(AppModelTest, NothingStartsOrRecordsAfterShutdown) {
    model->start();
    lockWithAllAwayMonitors();
    // Work still queued when the application quits: a lid report and an away toggle.
    lid->onEvent(QStringLiteral("Lid opened"), QStringLiteral("Display on"));
    // This is the value already set, yet an assignment is published all the same and queues
    // another look at the away monitors.
    settings.setTrackLid(true);
    model->shutdown();
    // Counted after shutdown, so anything shutdown records itself is not held against the queued
    // work.
    const qsizetype eventsAtShutdown = store->events().size();
    log.calls.clear();

    // Gives the queued work its turn. It has to notice that the model is shut down and neither
    // start a monitor nor record the lid event.
    sched.runDue();
    // Settings changed while the windows close.
    settings.setSpeakerGuard(true);
    settings.setScreenshotFolder(dir.path());
    settings.setWatchHomeForCaptures(true);
    settings.setAwayMode(true);
    settings.setHistoryDays(1);
    settings.setCheckForUpdatesAutomatically(true);
    // Lets anything these assignments may have queued run before the log is checked.
    sched.advance(1.0);

    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(u' ').toStdString();
    EXPECT_FALSE(lid->running || input->running || power->running || usb->running || speaker->running);
    EXPECT_EQ(store->events().size(), eventsAtShutdown);
}

TEST_F(AppModelTest, SleepEndsSessionsAndWakeResumes) {
    model->start();
    lockWithAllAwayMonitors();
    report({key(Sensor::camera, "com.a")});
    sched.advance(3.0);
    log.calls.clear();

    system->willSleep();
    // The system events part is not stopped for sleep, because the wake is reported through it.
    EXPECT_EQ(log.calls, (QStringList{"sensors.stop", "lid.stop", "input.stop", "power.stop", "usb.stop"}));
    EXPECT_EQ(model->monitorStatus(), Status::waiting);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(sessions()[0].end, at(3));
    EXPECT_EQ(sessions()[0].interrupted, true);
    // Written before the sleep handler returns, so it is on disk before the machine suspends.
    EXPECT_EQ(eventsOnDisk().size(), 1);

    log.calls.clear();
    const QUuid aging = insertAgingEvent(60);
    // The event turns exactly 30 days old at 3600 seconds, when the hourly prune runs, and one
    // right on the limit is kept. The clock ends at 3 + 5399 = 5402 seconds, before the next prune
    // at 7200, so it is the wake that removes the event.
    sched.advance(3600.0 + 1800.0 - 1.0); // the hourly prune still keeps it
    EXPECT_TRUE(event(aging));
    system->didWake();
    EXPECT_EQ(log.calls, (QStringList{"sensors.start", "lid.start", "input.start", "power.start", "usb.start"}));
    EXPECT_FALSE(event(aging)) << "pruned on wake";
    EXPECT_EQ(model->monitorStatus(), Status::waiting);

    report({key(Sensor::camera, "com.a")});
    ASSERT_EQ(sessions().size(), 2);
    // The same app and sensor get a new session after the wake instead of the old one being
    // reopened, so a second alert is raised as well.
    EXPECT_NE(sessions()[1].id, sessions()[0].id);
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(AppModelTest, WakeWhileUnlockedStartsNoAwayMonitor) {
    model->start();
    system->willSleep();
    log.calls.clear();
    system->didWake();
    // The away monitors depend on the lock, not on the wake, so here the sensors alone come back.
    EXPECT_EQ(log.calls, QStringList{"sensors.start"});
}

TEST_F(AppModelTest, ReconnectRestartsTheFeedAndEndsSessions) {
    model->start();
    report({key(Sensor::screen, "com.a")});
    sched.advance(4.0);
    log.calls.clear();
    model->reconnectSensors();
    EXPECT_EQ(log.calls, (QStringList{"sensors.stop", "sensors.start"}));
    // The status stays at waiting until the restarted feed delivers a report, as the one below
    // does.
    EXPECT_EQ(model->monitorStatus(), Status::waiting);
    EXPECT_EQ(sessions()[0].end, at(4));
    EXPECT_EQ(sessions()[0].interrupted, true);
    report({key(Sensor::screen, "com.a")});
    EXPECT_EQ(model->monitorStatus(), Status::reporting);
    EXPECT_EQ(model->active().size(), 1);
    EXPECT_EQ(sessions().size(), 2);
}

TEST_F(AppModelTest, HistoryIsPrunedHourlyAndWhenItsLengthIsSet) {
    model->start();
    const QUuid in30 = insertAgingEvent(30), in90 = insertAgingEvent(90);
    sched.advance(3599.0);
    EXPECT_TRUE(event(in30));
    sched.advance(1.0);
    EXPECT_FALSE(event(in30));
    EXPECT_TRUE(event(in90));
    settings.setHistoryDays(30); // the same value prunes again, with the time of the change
    EXPECT_TRUE(event(in90));
    // The clock is now at 3600 + 1801 = 5401 seconds, one second past the point where in90 turns
    // 30 days old. The next hourly prune is due at 7200, so the assignment below is what removes
    // it.
    sched.advance(1801.0);
    settings.setHistoryDays(30);
    EXPECT_FALSE(event(in90));

    settings.setHistoryDays(60);
    const QUuid in3 = insertAgingEvent(-24 * 60 * 20); // 50 days old now
    // This passes the prune at 7200 seconds. With the 30 days in force when the model started, the
    // 50 day old event would go; with 60 it stays.
    sched.advance(3600.0);
    EXPECT_TRUE(event(in3)) << "the hourly prune reads the setting at that moment";
}

TEST_F(AppModelTest, LockDrivesTheAwayMonitorsAndWhileAway) {
    model->start();
    settings.setTrackLid(false);
    system->lock();
    EXPECT_TRUE(model->isLocked());
    EXPECT_FALSE(lid->running);
    EXPECT_TRUE(input->running && power->running && usb->running);

    log.calls.clear();
    system->lock();
    settings.setTrackPower(true); // unchanged wish: nothing restarts
    // A settings change is acted on in a later scheduler turn, so the log proves nothing until
    // that turn has run.
    sched.runDue();
    EXPECT_TRUE(log.calls.isEmpty());

    settings.setAwayMode(false);
    EXPECT_TRUE(power->running) << "the monitors follow on a later turn";
    sched.runDue();
    EXPECT_EQ(log.calls, (QStringList{"input.stop", "power.stop", "usb.stop"}));

    settings.setAwayMode(true);
    sched.runDue();
    // No scheduler turn follows: unlocking stops the monitors at once, unlike a settings change.
    system->unlock();
    EXPECT_FALSE(model->isLocked());
    EXPECT_FALSE(input->running || power->running || usb->running || lid->running);
}

TEST_F(AppModelTest, LockRereadsTheInputPermissionAndRestartsARunningInputMonitor) {
    input->access = true;
    model->start();
    system->lock();
    system->unlock();
    log.calls.clear();
    // The permission changes while the monitor is stopped. The lock must read it before starting
    // the monitor; read afterwards, the change would restart the monitor and log a second start.
    input->access = false;
    system->lock();
    EXPECT_FALSE(model->inputAccessGranted());
    EXPECT_EQ(log.of("input"), QStringList{"input.start"}) << "not running yet when the permission was read";

    log.calls.clear();
    input->access = true;
    // Here the monitor is running and the permission has changed, so it is restarted, which the
    // fake logs as one start. The second call finds no change and leaves it alone.
    model->refreshInputAccess();
    EXPECT_TRUE(model->inputAccessGranted());
    EXPECT_EQ(log.of("input"), QStringList{"input.start"}) << "restarted to name devices";
    model->refreshInputAccess();
    EXPECT_EQ(log.of("input").size(), 1);
}

TEST_F(AppModelTest, DestructionEndsNothing) {
    model->start();
    report({key(Sensor::mic, "com.a")});
    // The empty report puts the mic's session into its grace period, with its end still pending.
    // Destroying the model has to drop that pending work, so ten seconds later the session is
    // still without an end.
    report({});
    const QUuid id = sessions()[0].id;
    log.calls.clear();
    model.reset();
    sched.advance(10.0);
    EXPECT_TRUE(log.calls.isEmpty());
    ASSERT_TRUE(event(id));
    EXPECT_FALSE(event(id)->end);
}

TEST_F(AppModelTest, CaptureProbesGoToTheWatcher) {
    model->checkCaptureAccess(QStringLiteral("/home/someone/Pictures"));
    EXPECT_EQ(capture->probed, QStringList{"/home/someone/Pictures"});
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST(AppModelSystemParts, EveryPartIsThereAndNothingRunsBeforeStart) {
    InMemoryDefaultsStore defaults;
    AppModel::Parts parts = AppModel::Parts::system(defaults);
    EXPECT_TRUE(parts.sensors && parts.captureMonitor && parts.lid && parts.input && parts.power && parts.usb &&
                parts.speaker && parts.systemEvents && parts.loginService && parts.updates);
    TempDir dir;
    AppSettings settings(defaults);
    EventStore store(dir.path());
    // The parts are moved into the model, so they have to be checked before this line. start() is
    // not called anywhere in this test.
    AppModel model(settings, store, std::move(parts));
    EXPECT_EQ(model.monitorStatus(), Status::waiting);
    EXPECT_TRUE(model.active().isEmpty());
}

// The model makes the one login item from its parts' service and reads the status then.
TEST(AppModelLoginItem, IsReadWhenTheModelIsMade) {
    for (const LoginItemStatus status : {LoginItemStatus::enabled, LoginItemStatus::requiresApproval}) {
        InMemoryDefaultsStore defaults;
        ManualClock clock;
        ManualScheduler sched{clock};
        CallLog log;
        FakeParts fakes(log, defaults, clock, sched);
        // Has to be set before the model is made, because the login item reads the status during
        // construction.
        fakes.loginService->current = status;
        TempDir dir;
        AppSettings settings(defaults);
        EventStore store(dir.path(), clock, sched);
        AppModel model(settings, store, std::move(fakes.parts));
        EXPECT_EQ(model.login().isEnabled(), status == LoginItemStatus::enabled);
        EXPECT_EQ(model.login().notice(), std::nullopt);
        // In the first round the status is enabled already, so it is the requiresApproval round
        // that shows status() asking the service again instead of giving the value read at first.
        fakes.loginService->current = LoginItemStatus::enabled;
        EXPECT_EQ(model.login().status(), LoginItemStatus::enabled); // the model's item asks this service
    }
}

} // namespace
} // namespace kv::test
