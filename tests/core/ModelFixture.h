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

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace kv::test {

using Key = AppModel::Key;
using Snapshot = AppModel::Snapshot;
using Status = AppModel::MonitorStatus;

inline Key key(Sensor sensor, const char* bundleID) { return Key{sensor, QString::fromUtf8(bundleID)}; }

class ModelFixture : public ::testing::Test, protected FakeDoubles {
protected:
    ModelFixture() { makeModel(); }

    // Builds the store and a fresh model (the old one, if any, is dropped first).
    void makeModel() {
        model.reset();
        if (!store) store = std::make_unique<EventStore>(dir.path(), clock, sched);
        FakeParts fakes(log, defaults, clock, sched);
        static_cast<FakeDoubles&>(*this) = fakes;
        AppModel::Parts parts = std::move(fakes.parts);
        if (captureWatcher) {
            capture = nullptr; // no double to reach then
            parts.captureMonitor = std::move(captureWatcher);
        }
        parts.processes = &processes;
        parts.appName = [](const QString& id) { return QStringLiteral("Name of ") + id; };
        parts.openInputSettings = [this] { ++settingsPageOpened; };
        auto sound = std::make_unique<FakeSoundPlayer>();
        screenshotSound = sound.get();
        parts.screenshotSound = std::move(sound);
        parts.home = home;
        // The desktop's names of the user's folders: none written unless a test writes them.
        parts.userDirsFile = userDirs.isEmpty() ? dir.path() + QStringLiteral("/user-dirs.dirs") : userDirs;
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
    std::unique_ptr<CaptureWatcher> captureWatcher; // the next model's watcher in place of the double
    FakeSoundPlayer* screenshotSound = nullptr;
    QString home = QStringLiteral("/home/ann");
    QString userDirs; // the user-dirs file the model reads; one in the temporary folder (absent) when empty
    std::unique_ptr<AppModel> model;
    std::vector<SensorAlert> alerts;
    int activeChanges = 0;
    int settingsPageOpened = 0;
};

} // namespace kv::test
