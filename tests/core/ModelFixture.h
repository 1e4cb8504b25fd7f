#pragma once
// An activity model over doubles, virtual time and a real history store in a temporary folder.
#include "FakeProcessTable.h"
#include "ModelFakes.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "platform/DefaultsStore.h"
#include "updater/UpdateManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace kv::test {

using Key = AppModel::Key;
using Snapshot = AppModel::Snapshot;
using Status = AppModel::MonitorStatus;

inline Key key(Sensor sensor, const char* bundleID) { return Key{sensor, QString::fromUtf8(bundleID)}; }

class ModelFixture : public ::testing::Test {
protected:
    ModelFixture() { makeModel(); }

    // Builds the store and a fresh model (the old one, if any, is dropped first).
    void makeModel() {
        model.reset();
        if (!store) store = std::make_unique<EventStore>(dir.path(), clock, sched);
        AppModel::Parts parts;
        parts.clock = &clock;
        parts.scheduler = &sched;
        auto f = std::make_unique<FakeSensorFeed>(log, QStringLiteral("sensors"));
        auto c = std::make_unique<FakeCaptureWatcher>(log);
        std::unique_ptr<CaptureWatcher> watcher = std::move(captureWatcher);
        auto l = std::make_unique<FakeLid>(log, QStringLiteral("lid"));
        auto i = std::make_unique<FakeInput>(log, QStringLiteral("input"));
        auto p = std::make_unique<FakePower>(log, QStringLiteral("power"));
        auto u = std::make_unique<FakeDrives>(log, QStringLiteral("usb"));
        auto s = std::make_unique<FakeSpeaker>(log, QStringLiteral("speaker"));
        auto e = std::make_unique<FakeSystemEvents>(log);
        feed = f.get(); capture = c.get(); lid = l.get(); input = i.get();
        power = p.get(); usb = u.get(); speaker = s.get(); system = e.get();
        parts.sensors = std::move(f);
        if (watcher) {
            capture = nullptr;
            parts.captureMonitor = std::move(watcher);
        } else {
            parts.captureMonitor = std::move(c);
        }
        parts.lid = std::move(l);
        parts.input = std::move(i);
        parts.power = std::move(p);
        parts.usb = std::move(u);
        parts.speaker = std::move(s);
        parts.systemEvents = std::move(e);
        parts.updates = std::make_unique<UpdateManager>(defaults, clock, sched);
        parts.processes = &processes;
        parts.appName = [](const QString& id) { return QStringLiteral("Name of ") + id; };
        parts.openInputSettings = [this] { ++settingsPageOpened; };
        auto sound = std::make_unique<FakeSoundPlayer>();
        screenshotSound = sound.get();
        parts.screenshotSound = std::move(sound);
        parts.home = home;
        model = std::make_unique<AppModel>(settings, *store, std::move(parts));
        model->onAlert = [this](const SensorAlert& a) { alerts.push_back(a); };
        model->onActiveChange = [this] { ++activeChanges; };
    }

    // The feed reports the keys now.
    void report(std::initializer_list<Key> keys) { feed->onSnapshot(Snapshot::activity(QSet<Key>(keys)), clock.now()); }
    void reportUnavailable() { feed->onSnapshot(Snapshot::unavailable(), clock.now()); }

    const WatchEvent* event(const QUuid& id) const {
        for (const WatchEvent& e : store->events())
            if (e.id == id) return &e;
        return nullptr;
    }
    // The history's sensor events, oldest first.
    QList<WatchEvent> sessions() const {
        QList<WatchEvent> out;
        for (const WatchEvent& e : store->events())
            if (e.sensor) out.prepend(e);
        return out;
    }
    QStringList activeIDs() const {
        QStringList ids;
        for (const auto& u : model->active()) ids.append(u.id());
        return ids;
    }
    Date at(double secondsAfterStart) const { return start + kv::seconds(secondsAfterStart); }

    ManualClock clock;
    ManualScheduler sched{clock};
    const Date start = clock.now();
    TempDir dir;
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    std::unique_ptr<EventStore> store;
    CallLog log;
    FakeProcessTable processes;
    FakeSensorFeed* feed = nullptr;
    FakeCaptureWatcher* capture = nullptr;     // null when the model was given `captureWatcher`
    std::unique_ptr<CaptureWatcher> captureWatcher; // the next model's watcher in place of the double
    FakeLid* lid = nullptr;
    FakeInput* input = nullptr;
    FakePower* power = nullptr;
    FakeDrives* usb = nullptr;
    FakeSpeaker* speaker = nullptr;
    FakeSystemEvents* system = nullptr;
    FakeSoundPlayer* screenshotSound = nullptr;
    QString home = QStringLiteral("/home/ann");
    std::unique_ptr<AppModel> model;
    std::vector<SensorAlert> alerts;
    int activeChanges = 0;
    int settingsPageOpened = 0;
};

} // namespace kv::test
