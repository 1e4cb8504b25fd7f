// The real sensor feed, running the stand-in log tool on a scenario, drives the activity model; the
// history written to disk holds exactly the expected sessions.
#include "ModelFakes.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/SensorLogFeed.h"
#include "platform/DefaultsStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace kv::test {
namespace {

// Passes the feed's snapshots on, then moves virtual time to the moment of the next report, so the
// model's graces run on a fixed timeline whatever the pace of the real child process.
class TimelineFeed final : public SensorFeed {
public:
    TimelineFeed(std::unique_ptr<SensorLogFeed> feed, ManualScheduler& sched, std::vector<double> gaps)
        : feed_(std::move(feed)), sched_(sched), gaps_(std::move(gaps)) {
        feed_->onSnapshot = [this](const SensorLogMonitor::Snapshot& s, Date d) {
            if (onSnapshot) onSnapshot(s, d);
            if (delivered < gaps_.size()) sched_.advance(gaps_[delivered]);
            ++delivered;
        };
        feed_->onDisconnect = [this] { if (onDisconnect) onDisconnect(); };
    }
    void start() override { feed_->start(); }
    void stop() override { feed_->stop(); }
    std::size_t delivered = 0;

private:
    std::unique_ptr<SensorLogFeed> feed_;
    ManualScheduler& sched_;
    std::vector<double> gaps_;
};

TEST(ModelEndToEnd, ReplayedReportsBecomeExactlyTheExpectedHistory) {
    qputenv("KESTRAVINE_LOG_SCENARIO", KV_FIXTURES "/model/sessions.scenario");
    ManualClock clock;
    ManualScheduler sched(clock);
    const Date t0 = clock.now();
    TempDir dir;
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    EventStore store(dir.path(), clock, sched);
    CallLog log;

    // Seconds from each report to the next: 0, 1, 2.5, 4, 7, 8, 9, then quit at 12.
    auto monitor = std::make_unique<SensorLogMonitor>(QStringLiteral(KV_LOG_STANDIN), clock, sched);
    auto feed = std::make_unique<TimelineFeed>(std::make_unique<SensorLogFeed>(std::move(monitor)), sched,
                                               std::vector<double>{1, 1.5, 1.5, 3, 1, 1, 3});
    TimelineFeed* timeline = feed.get();
    AppModel::Parts parts = FakeParts(log, defaults, clock, sched).parts;
    parts.sensors = std::move(feed);
    parts.appName = [](const QString& id) { return id.section(u'.', -1); };
    AppModel model(settings, store, std::move(parts));
    QStringList alerts;
    model.onAlert = [&](const SensorAlert& a) { alerts.append(toString(a.sensors.at(0)) + u'|' + *a.bundleID); };

    model.start();
    QTRY_COMPARE_WITH_TIMEOUT(timeline->delivered, std::size_t(7), 10000);
    EXPECT_EQ(model.monitorStatus(), AppModel::MonitorStatus::reporting);
    EXPECT_EQ(alerts, (QStringList{"camera|com.example.Recorder", "mic|com.example.Recorder",
                                   "screen|com.example.Share", "location|System Services"}));
    model.shutdown();

    // Read back from disk: (sensor, app, start, end, interrupted), in whole seconds after t0.
    QFile file(store.eventsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto events = WatchEvent::fromJsonArray(QJsonDocument::fromJson(file.readAll()).array());
    ASSERT_TRUE(events);
    using Row = std::tuple<QString, QString, double, double, bool>;
    std::set<Row> rows;
    for (const WatchEvent& e : *events) {
        ASSERT_TRUE(e.sensor && e.bundleID && e.end);
        rows.insert({toString(*e.sensor), *e.bundleID, secondsBetween(t0, e.start), secondsBetween(t0, *e.end),
                     e.interrupted.value_or(false)});
    }
    const std::set<Row> expected{
        {"camera", "com.example.Recorder", 0, 4, false},  // back within its grace at 2.5 s, gone at 4 s
        {"mic", "com.example.Recorder", 0, 8, true},      // the unreadable report at 8 s
        {"screen", "com.example.Share", 7, 8, true},
        {"location", "System Services", 9, 12, true},     // quitting at 12 s
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(events->size(), 4);
}

} // namespace
} // namespace kv::test
