// The application's real sensor feed runs the platform's real log tool stand-in against doubles of what
// it watches (a device folder of our own held by a real child, a fake GeoClue on a private system bus,
// no sound server), and the activity model records the sessions.
#include "ModelFakes.h"
#include "support/FakeGeoClue.h"
#include "support/ManualClock.h"
#include "support/PrivateDBus.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/SensorLogFeed.h"
#include "platform/DefaultsStore.h"
#include "platform/linux/ProcessIdentity.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Passes the real feed's snapshots on and keeps the latest.
class WatchedFeed final : public SensorFeed {
public:
    // The callbacks capture this, so the object has to stay where it was built. onSnapshot and
    // onDisconnect are looked up at call time, which lets them be assigned after construction.
    // latest is stored before the snapshot is passed on, so it is already current when the
    // receiver runs.
    explicit WatchedFeed(std::unique_ptr<SensorLogFeed> feed) : feed_(std::move(feed)) {
        feed_->onSnapshot = [this](const SensorLogMonitor::Snapshot& s, Date d) {
            latest = s;
            if (onSnapshot) onSnapshot(s, d);
        };
        feed_->onDisconnect = [this] { if (onDisconnect) onDisconnect(); };
    }
    void start() override { feed_->start(); }
    void stop() override { feed_->stop(); }
    std::optional<SensorLogMonitor::Snapshot> latest;

private:
    // Declared last, so it is destroyed first and latest outlives the feed that writes to it.
    std::unique_ptr<SensorLogFeed> feed_;
};

TEST(SensorLogToolEndToEnd, CameraAndLocationUsesBecomeSessions) {
    PrivateDBus bus;
    ASSERT_TRUE(bus.start());
    FakeGeoClue geoclue(bus.connect("geoclue"));
    ASSERT_TRUE(geoclue.start());
    ASSERT_TRUE(geoclue.add(1, "org.gnome.Maps"));
    TempDir dev;
    QFile video(dev.file("video0"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.close();
    // The three variables are set before the monitor is built and the model started, so they are
    // in place by the time the tool runs.
    ScopedEnv devices("KESTRAVINE_LOG_DEVICES", dev.path().toUtf8());
    ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    ScopedEnv pulse("PULSE_SERVER", ("unix:" + dev.file("no-server")).toUtf8());

    ManualClock clock;
    ManualScheduler sched(clock);
    TempDir data;
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    EventStore store(data.path(), clock, sched);
    CallLog log;
    AppModel::Parts parts = FakeParts(log, defaults, clock, sched).parts;
    auto watched = std::make_unique<WatchedFeed>(
        std::make_unique<SensorLogFeed>(std::make_unique<SensorLogMonitor>(QStringLiteral(KV_LOG_PROGRAM), clock, sched)));
    // Taken before ownership moves into the model's parts, so the test can still read latest. It
    // is valid only as long as the model keeps the feed.
    WatchedFeed* feed = watched.get();
    parts.sensors = std::move(watched);
    parts.appName = [](const QString& id) { return id; };
    AppModel model(settings, store, std::move(parts));
    // Sorted because the camera and the location come from independent sources and may begin in
    // either order.
    const auto activeIds = [&] {
        QStringList ids;
        for (const auto& use : model.active()) ids << use.id();
        ids.sort();
        return ids;
    };

    model.start();
    // The tool is a real process, so this waits in real time with the event loop turning. The
    // model's own clock and timers stand still meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.monitorStatus() == AppModel::MonitorStatus::reporting; }, 30000));
    EXPECT_EQ(activeIds(), QStringList{});

    QProcess holder;
    holder.start(QStringLiteral(KV_BUILD_DIR "/helpers/file_holder"), {dev.file("video0")});
    ASSERT_TRUE(holder.waitForStarted(30000));
    // The expected id comes from the running child instead of being written down. It has to be
    // read before the child exits, because its /proc entry goes away with it.
    const QString camera = identifyProcess("/proc", pid_t(holder.processId()), DesktopExecIndex::shared())->appId;
    geoclue.setActive(1, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeIds() == QStringList{"camera|" + camera, "location|org.gnome.Maps"}; }, 30000))
        << activeIds().join(',').toStdString();

    // Moves the date on, so the release is seen later than the start of the session.
    clock.advance(seconds(5));
    // Closing the pipe gives the child end of input, on which it is expected to exit and so let go
    // of the device file.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The tool reports the release; the camera session ends after its grace on virtual time.
    const auto locationOnly = SensorLogMonitor::Snapshot::activity({{Sensor::location, "org.gnome.Maps"}});
    // Waits on the feed's snapshot, not on the model's active list: the model still shows the
    // camera here, and goes on doing so until virtual time moves past the grace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->latest == locationOnly; }, 30000));
    sched.advance(3.0);
    EXPECT_EQ(activeIds(), QStringList{"location|org.gnome.Maps"});
    // Searched by app id because the position of the camera entry depends on which of the two
    // sessions began first.
    const auto ended = std::find_if(store.events().begin(), store.events().end(),
                                    [&](const WatchEvent& e) { return e.bundleID == camera; });
    ASSERT_NE(ended, store.events().end());
    EXPECT_TRUE(ended->end.has_value());
    EXPECT_EQ(ended->sensor, Sensor::camera);

    model.shutdown();
}

} // namespace
} // namespace kv::test
