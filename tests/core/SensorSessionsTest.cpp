// Snapshots into sessions: key order, the end grace, interrupted ends, first-use marks and alerts.
#include "ModelFixture.h"

namespace kv::test {
namespace {

// Each test begins with a started model that has had no snapshot yet, so its first report is also
// the one that changes the monitor status.
class SensorSessionsTest : public ModelFixture {
protected:
    SensorSessionsTest() { model->start(); }
};

TEST_F(SensorSessionsTest, NewKeysBeginInKeyOrderWithEventsAlertsAndRedraws) {
    // Given out of order. Keys sort by sensor first, with the camera before the microphone, and
    // then by app id, so com.b comes last although it is listed first.
    report({key(Sensor::mic, "com.b"), key(Sensor::camera, "com.a"), key(Sensor::mic, "com.a")});

    EXPECT_EQ(activeIDs(), (QStringList{"camera|com.a", "mic|com.a", "mic|com.b"}));
    EXPECT_EQ(model->monitorStatus(), Status::reporting);
    // Once per begin, and once more because the feed was not reporting before.
    EXPECT_EQ(activeChanges, 4);
    // Alerts are not merged per app: com.a starts two sensors in the same snapshot and gets two
    // alerts with one sensor each.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].bundleID, "com.a");
    EXPECT_EQ(alerts[0].sensors, std::vector<Sensor>{Sensor::camera});
    EXPECT_EQ(alerts[1].sensors, std::vector<Sensor>{Sensor::mic});
    EXPECT_EQ(alerts[2].bundleID, "com.b");
    for (const SensorAlert& a : alerts) {
        EXPECT_EQ(a.appName, QStringLiteral("Name of ") + *a.bundleID);
        EXPECT_EQ(a.date, start);
        EXPECT_EQ(a.count, 1);
        EXPECT_TRUE(a.firstTime);
        EXPECT_FALSE(a.captureKind);
    }

    const QList<WatchEvent> events = sessions();
    ASSERT_EQ(events.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A live use is tied to its history entry by eventID. The lookup goes by id because
        // active() lists the oldest use first while the store keeps the newest entry first.
        const auto& use = model->active()[i];
        const WatchEvent* e = event(use.eventID);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->sensor, use.key.sensor);
        EXPECT_EQ(e->bundleID, use.key.bundleID);
        EXPECT_EQ(e->appName, use.appName);
        EXPECT_EQ(e->start, start);
        EXPECT_FALSE(e->end);
        EXPECT_FALSE(e->device || e->title || e->detail || e->interrupted || e->captureFile);
        EXPECT_TRUE(e->firstTime);
        EXPECT_FALSE(e->whileAway);
        // The pill counts from uptime, whereas the session's start is a wall-clock date.
        EXPECT_EQ(use.pillStart, clock.uptime());
    }

    // The same keys again while reporting: nothing happens.
    activeChanges = 0;
    report({key(Sensor::mic, "com.b"), key(Sensor::camera, "com.a"), key(Sensor::mic, "com.a")});
    EXPECT_EQ(activeChanges, 0);
    EXPECT_EQ(alerts.size(), 3u);
    EXPECT_EQ(store->events().size(), 3);
}

TEST_F(SensorSessionsTest, KeyOrderComparesCodePointsNotUtf16Units) {
    // U+FF5E (one UTF-16 unit) sorts after U+1F600 (a surrogate pair) by UTF-16 units, but before it
    // by code points.
    const Key high = Key{Sensor::mic, QString::fromUtf8("app.\xF0\x9F\x98\x80")};
    const Key low = Key{Sensor::mic, QString::fromUtf8("app.\xEF\xBD\x9E")};
    // Compared by UTF-16 units, the pair's first unit 0xD83D is below 0xFF5E and would put `high`
    // first. Compared by code points, 0xFF5E is below 0x1F600, so `low` leads.
    report({high, low});
    EXPECT_EQ(activeIDs(), (QStringList{low.id(), high.id()}));
}

TEST_F(SensorSessionsTest, FirstSnapshotWithoutKeysReportsOnce) {
    // An empty snapshot is still a readable one: it moves the status to reporting, with one
    // redraw. The second changes neither keys nor status and so causes none.
    report({});
    EXPECT_EQ(model->monitorStatus(), Status::reporting);
    EXPECT_EQ(activeChanges, 1);
    report({});
    EXPECT_EQ(activeChanges, 1);
}

struct GraceCase {
    const char* name;
    double returnAfter;  // seconds after the first snapshot that lacked the key; < 0: never
    int sessions;        // sessions in the history afterwards
    // Alerts raised over the whole run. A resumed session raises none, so the count equals the
    // number of sessions.
    int alerts;
};

class GraceTest : public SensorSessionsTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(GraceTest, VanishedKeyEndsAfterTwoSecondsAtTheFirstMissingDate) {
    const GraceCase c = GetParam();
    const Key cam = key(Sensor::camera, "com.a");
    report({cam});
    // A copy taken before the key vanishes, so the later comparison shows whether the resumed
    // session kept its state.
    const auto first = model->active().at(0);
    sched.advance(1.0);
    // The end date expected below. The session closes two seconds later but is dated to the moment
    // the key was first missing, so the grace doesn't lengthen it.
    const Date missing = clock.now();
    report({});
    sched.advance(0.5);
    report({}); // a second snapshot without the key neither moves the end nor re-arms the grace
    if (c.returnAfter >= 0) {
        // Half a second of the wait has already passed. For 1.5 this advances 1.0 and the key is
        // back before the grace runs out; for 2.5 it advances 2.0, and the session has ended half
        // a second before the key returns.
        sched.advance(c.returnAfter - 0.5);
        report({cam});
    }
    // Longer than a whole grace, so a timer that was left armed after the key came back would end
    // the session here and fail the test.
    sched.advance(5.0);

    const QList<WatchEvent> events = sessions();
    ASSERT_EQ(events.size(), c.sessions) << c.name;
    EXPECT_EQ(int(alerts.size()), c.alerts) << c.name;
    if (c.sessions == 1 && c.returnAfter >= 0) {
        // Back within the grace: the same session, event, start and pill.
        ASSERT_EQ(model->active().size(), 1);
        EXPECT_EQ(model->active().at(0), first);
        EXPECT_FALSE(events[0].end);
        return;
    }
    // Reached when the first session really ended: the key came back too late or not at all.
    // Running out of grace is a normal end, not an interrupted one.
    EXPECT_EQ(events[0].end, missing) << c.name;
    EXPECT_FALSE(events[0].interrupted);
    if (c.sessions == 2) {
        EXPECT_FALSE(events[1].firstTime);
        EXPECT_FALSE(alerts.back().firstTime);
        // The second session starts at the date of the return, 2.5 seconds after the first went
        // missing. It doesn't reopen the old entry.
        EXPECT_EQ(events[1].start, missing + kv::seconds(c.returnAfter));
        EXPECT_FALSE(events[1].end);
    } else {
        EXPECT_TRUE(model->active().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GraceTest,
                         ::testing::Values(GraceCase{"backWithinTheGrace", 1.5, 1, 1},
                                           GraceCase{"backAfterTheGrace", 2.5, 2, 2},
                                           GraceCase{"neverBack", -1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorSessionsTest, GraceEndsFireOncePerSessionAndTellTheShell) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.a")});
    sched.advance(1.0);
    report({key(Sensor::mic, "com.a")});
    // Cleared after the report that starts the grace, so the count below covers only the redraw
    // caused by the session's end.
    activeChanges = 0;
    // Together the two steps make exactly 2.000 seconds: at 1.999 the camera is still live, and
    // the last millisecond ends it.
    sched.advance(1.999);
    EXPECT_EQ(model->active().size(), 2);
    sched.advance(0.001);
    EXPECT_EQ(activeIDs(), QStringList{"mic|com.a"});
    EXPECT_EQ(activeChanges, 1);
    sched.advance(5.0);
    EXPECT_EQ(activeIDs(), QStringList{"mic|com.a"});
}

TEST_F(SensorSessionsTest, WallClockStepDoesNotConfuseTheGrace) {
    // The same key vanishes twice at the same wall-clock date (the clock was set back in between):
    // only the current grace ends the session, and it ends once.
    const Key cam = key(Sensor::camera, "com.a");
    report({cam});
    // The date the clock will show one second from now, when the first empty snapshot arrives.
    // Setting the clock back to it later gives both disappearances the same date, so the date
    // alone can't tell the two graces apart.
    const Date missing = clock.now() + kv::seconds(1);
    sched.advance(1.0);
    report({});
    sched.advance(0.5);
    report({cam});
    clock.setNow(missing);
    report({});
    // The first grace would have run out 2.0 seconds after the first disappearance, which is 1.5
    // seconds after the second. At 1.9 that moment has passed and the second grace has 0.1 left,
    // so a session ended by the stale timer would already be gone.
    sched.advance(1.9);
    EXPECT_EQ(model->active().size(), 1) << "the first grace was cancelled";
    sched.advance(0.1);
    EXPECT_TRUE(model->active().isEmpty());
    EXPECT_EQ(sessions().size(), 1);
}

TEST_F(SensorSessionsTest, UnavailableSnapshotEndsEverySessionAsInterrupted) {
    const Key cam = key(Sensor::camera, "com.a"), mic = key(Sensor::mic, "com.b");
    report({cam, mic});
    sched.advance(1.0);
    const Date missing = clock.now();
    // The camera goes missing at one second, so its grace would last until three. The pause comes
    // at two, while that grace is still running.
    report({mic});
    sched.advance(1.0);
    const Date pause = clock.now();
    activeChanges = 0;
    reportUnavailable();

    EXPECT_EQ(model->monitorStatus(), Status::limited);
    EXPECT_TRUE(model->active().isEmpty());
    EXPECT_EQ(activeChanges, 1);
    QList<WatchEvent> events = sessions();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].sensor, Sensor::camera);
    // The camera keeps the date it went missing, although the pause is what closed it. The
    // microphone was in use right up to the pause and ends there. Both count as interrupted.
    EXPECT_EQ(events[0].end, missing);
    EXPECT_EQ(events[0].interrupted, true);
    EXPECT_EQ(events[1].end, pause);
    EXPECT_EQ(events[1].interrupted, true);

    // The cancelled grace does nothing later; a readable snapshot begins new sessions.
    sched.advance(3.0);
    report({cam, mic});
    EXPECT_EQ(model->monitorStatus(), Status::reporting);
    EXPECT_EQ(sessions().size(), 4);
    EXPECT_EQ(alerts.size(), 4u);
    EXPECT_EQ(model->active().size(), 2);
}

TEST_F(SensorSessionsTest, LostFeedEndsSessionsAtTheCurrentTime) {
    report({key(Sensor::screen, "com.a")});
    sched.advance(7.0);
    // A disconnect carries no date, unlike a snapshot, so the model dates the end by its own
    // clock: seven seconds after the start.
    feed->onDisconnect();
    EXPECT_EQ(model->monitorStatus(), Status::reconnecting);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(sessions()[0].end, at(7));
    EXPECT_EQ(sessions()[0].interrupted, true);
}

TEST_F(SensorSessionsTest, PauseWithNothingLiveAndTheSameStatusStaysQuiet) {
    // Brings the status to limited beforehand, so the second call below finds neither a session to
    // end nor a status to change.
    reportUnavailable();
    activeChanges = 0;
    int hiddenAssignments = 0;
    QObject::connect(model.get(), &AppModel::hiddenPillSessionsChanged, [&] { ++hiddenAssignments; });
    reportUnavailable();
    EXPECT_EQ(activeChanges, 0);
    // The list of hidden pill sessions is set again on each pause, even when nothing is live, and
    // its signal fires without a redraw.
    EXPECT_EQ(hiddenAssignments, 1);
}

// A burst of new uses in one snapshot, on top of a history and of live and ended sessions: every
// new session begins in key order, the alerts follow that order and the alert rules, and the history
// holds the new entries in front of the older ones, the last begun first.
TEST_F(SensorSessionsTest, BurstOfNewUsesKeepsKeyOrderInSessionsAlertsAndHistory) {
    // Padded to four digits, so app(5) is app.0005 and sorts before app.0100: text order and
    // number order agree.
    const auto app = [](int i) { return QStringLiteral("app.%1").arg(i, 4, 10, QChar(u'0')); };
    // These two settings decide which alerts are left out below: those for location in any app,
    // and those for app 7 on any sensor.
    settings.setAlertLocation(false);
    store->mute(app(7));
    report({Key{Sensor::camera, app(100)}, Key{Sensor::mic, app(5)}});
    sched.advance(1.0);
    report({Key{Sensor::camera, app(100)}});
    sched.advance(3.0); // the microphone session of app 5 has ended
    ASSERT_EQ(activeIDs(), QStringList{"camera|" + app(100)});
    QList<QUuid> history;
    for (const WatchEvent& e : store->events()) history.append(e.id);
    ASSERT_EQ(history.size(), 2);

    // The second round contains all the keys of the first, which are still live. Only the keys of
    // apps 150 to 299 are new then, so that round tests a burst on top of many running sessions.
    for (const int apps : {150, 300}) {
        sched.advance(5.0);
        const Date burst = clock.now();
        // Sessions already live keep their places at the front of active() and new ones are
        // appended, so this count is also the index of the first new session.
        const qsizetype liveBefore = model->active().size();
        QSet<Key> keys;
        for (int i = apps - 1; i >= 0; --i)
            for (Sensor sensor : kAllSensors) keys.insert(Key{sensor, app(i)});
        QList<Key> ordered(keys.begin(), keys.end());
        std::sort(ordered.begin(), ordered.end());
        alerts.clear();
        activeChanges = 0;
        feed->onSnapshot(Snapshot::activity(keys), burst);

        // The keys expected to begin, in order. The burst has already been applied, so only the
        // first liveBefore entries are searched; searching the whole list would find every key and
        // leave nothing to check.
        QList<Key> begun;
        for (const Key& k : ordered)
            if (!std::any_of(model->active().cbegin(), model->active().cbegin() + liveBefore,
                             [&](const auto& u) { return u.key == k; }))
                begun.append(k);
        // Has to stop the test on a mismatch, because the loop below indexes active() up to this
        // size.
        ASSERT_EQ(model->active().size(), liveBefore + begun.size());
        EXPECT_EQ(activeChanges, begun.size());

        std::vector<std::pair<Sensor, QString>> expectedAlerts, gotAlerts;
        for (const Key& k : begun)
            if (k.sensor != Sensor::location && k.bundleID != app(7)) expectedAlerts.emplace_back(k.sensor, k.bundleID);
        for (const SensorAlert& a : alerts) {
            ASSERT_EQ(a.sensors.size(), 1u);
            gotAlerts.emplace_back(a.sensors[0], *a.bundleID);
            EXPECT_EQ(a.date, burst);
            // Only the microphone of app 5 was used before.
            EXPECT_EQ(a.firstTime, !(a.sensors[0] == Sensor::mic && *a.bundleID == app(5))) << a.bundleID->toStdString();
        }
        EXPECT_EQ(gotAlerts, expectedAlerts);

        // Sessions begin in key order and each new entry goes in front, so prepending the ids one
        // by one gives the reverse order the store should hold.
        QList<QUuid> expectedHistory;
        for (qsizetype i = 0; i < begun.size(); ++i) {
            const auto& use = model->active()[liveBefore + i];
            ASSERT_EQ(use.key, begun[i]);
            EXPECT_EQ(use.start, burst);
            expectedHistory.prepend(use.eventID);
            const WatchEvent* e = event(use.eventID);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->sensor, use.key.sensor);
            EXPECT_EQ(e->bundleID, use.key.bundleID);
            EXPECT_EQ(e->start, burst);
            EXPECT_FALSE(e->end);
        }
        expectedHistory.append(history);
        QList<QUuid> got;
        for (const WatchEvent& e : store->events()) got.append(e.id);
        EXPECT_EQ(got, expectedHistory);
        // The next round expects everything recorded so far, unchanged and in the same order,
        // behind its own entries.
        history = got;
    }
}

struct AlertCase {
    const char* name;
    bool alertsOn;
    bool muted;
    // True only when the sensor's alerts are on and the app isn't muted; either one is enough to
    // silence it.
    bool alerted;
};

class AlertRuleTest : public SensorSessionsTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertRuleTest, SessionIsRecordedWhateverTheAlertRule) {
    const AlertCase c = GetParam();
    // The switch belongs to the sensor and the mute to the app. Neither may keep the session out
    // of the history or the active list.
    settings.setAlertCamera(c.alertsOn);
    if (c.muted) store->mute(QStringLiteral("com.a"));
    report({key(Sensor::camera, "com.a")});
    EXPECT_EQ(sessions().size(), 1) << c.name;
    EXPECT_EQ(model->active().size(), 1) << c.name;
    EXPECT_EQ(alerts.size(), c.alerted ? 1u : 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertRuleTest,
                         ::testing::Values(AlertCase{"on", true, false, true}, AlertCase{"off", false, false, false},
                                           AlertCase{"muted", true, true, false},
                                           AlertCase{"offAndMuted", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorSessionsTest, FirstUseIsMarkedOncePerAppAndSensor) {
    report({key(Sensor::camera, "com.a"), key(Sensor::mic, "com.a")});
    report({});
    // Outlasts the grace, so the camera of com.a comes back as a new session. Within two seconds
    // it would resume the old one and there would be three entries, not four.
    sched.advance(3.0);
    report({key(Sensor::camera, "com.a"), key(Sensor::camera, "com.b")});

    // sessions() lists the oldest first: the camera and microphone of com.a, then the second
    // camera use of com.a, then the camera of com.b.
    const QList<WatchEvent> events = sessions();
    ASSERT_EQ(events.size(), 4);
    EXPECT_TRUE(events[0].firstTime);
    EXPECT_TRUE(events[1].firstTime);
    EXPECT_FALSE(events[2].firstTime) << "camera of com.a again";
    EXPECT_TRUE(events[3].firstTime) << "camera of com.b";
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_FALSE(alerts[2].firstTime);

    // The mark is the app first, then the sensor, and reaches the state file.
    store->flush(true);
    // The flush has to come before this read, since the test looks at what is on disk and not at
    // the store's memory.
    QFile state(store->statePath());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray text = state.readAll();
    EXPECT_TRUE(text.contains("com.a|camera"));
    EXPECT_TRUE(text.contains("com.b|camera"));
    EXPECT_FALSE(text.contains("camera|com.a"));
}

TEST_F(SensorSessionsTest, SessionsBegunWhileLockedInAwayModeAreMarked) {
    system->lock();
    report({key(Sensor::mic, "com.a")});
    // Affects only sessions that begin afterwards. The microphone session keeps the mark it got at
    // its start, and the camera session gets none although the screen is still locked.
    settings.setAwayMode(false);
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.a")});
    ASSERT_EQ(sessions().size(), 2);
    EXPECT_TRUE(sessions()[0].whileAway);
    EXPECT_FALSE(sessions()[1].whileAway);
}

} // namespace
} // namespace kv::test
