#pragma once
// What the main and away panels' content reads, made real where it can be: an activity model over the
// monitor doubles and a fake process table, a history store in a temporary folder, settings over
// in-memory defaults, a viewport, and virtual time for the model and the views' timers.
#include "ShellFakes.h"
#include "core/FakeProcessTable.h"
#include "core/ModelFakes.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "kit/Motion.h"
#include "kit/PanelEnvironment.h"
#include "kit/PanelViewport.h"
#include "updater/UpdateManager.h"

#include <QFile>

#include <initializer_list>
#include <memory>

namespace kv::test {

struct PanelViewRig {
    // With `unusableFolder` the history's folder is a plain file: the store keeps events in memory
    // and publishes its notice.
    explicit PanelViewRig(bool unusableFolder = false) : folder(dataFolder(dir, unusableFolder)) {
        setAnimationPorts(&clock, &sched);
        settings.setCheckForUpdatesAutomatically(false);
        FakeParts fakes(log, defaults, clock, sched);
        doubles = fakes;
        AppModel::Parts parts = std::move(fakes.parts);
        parts.processes = &processes;
        // "com.example.zoom" is named "Zoom".
        parts.appName = [](const QString& id) {
            QString last = id.section(u'.', -1);
            if (!last.isEmpty()) last[0] = last[0].toUpper();
            return last;
        };
        parts.home = dir.path();
        parts.userDirsFile = dir.path() + QStringLiteral("/user-dirs.dirs");
        model = std::make_unique<AppModel>(settings, store, std::move(parts));
        model->start();
    }
    ~PanelViewRig() {
        model->shutdown();
        model.reset();
        setAnimationPorts(nullptr, nullptr);
    }

    PanelEnvironment env() { return {*model, store, settings, model->login(), model->updates(), viewport}; }
    UpdateManager& updates() { return model->updates(); }

    static AppModel::Key key(Sensor sensor, const char* id) { return AppModel::Key{sensor, QString::fromUtf8(id)}; }
    // The feed reports exactly these live uses now.
    void report(std::initializer_list<AppModel::Key> keys) {
        doubles.feed->onSnapshot(AppModel::Snapshot::activity(QSet<AppModel::Key>(keys)), clock.now());
    }
    void reportUnreadable() { doubles.feed->onSnapshot(AppModel::Snapshot::unavailable(), clock.now()); }

    // A history entry starting `ago` seconds before now; `length` makes it finished.
    WatchEvent event(double ago, std::optional<Sensor> sensor, std::optional<DeviceKind> device,
                     std::optional<double> length, const QString& name) const {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.sensor = sensor;
        e.device = device;
        e.start = clock.now() - kv::seconds(ago);
        if (length) e.end = e.start + kv::seconds(*length);
        if (sensor) {
            e.bundleID = QStringLiteral("com.example.") + name.toLower();
            e.appName = name;
        } else {
            e.title = name;
            e.detail = QStringLiteral("Detail of ") + name;
        }
        return e;
    }

    // A lock of `seconds` during which `events` were recorded, then the unlock.
    void awayPeriod(double seconds, const QList<WatchEvent>& events) {
        doubles.system->lock();
        sched.advance(seconds);
        for (WatchEvent e : events) {
            e.whileAway = true;
            const std::optional<Micros> length = e.end ? std::optional(*e.end - e.start) : std::nullopt;
            e.start = clock.now() - kv::seconds(1);
            if (length) e.end = e.start + *length;
            store.insert(e);
        }
        doubles.system->unlock();
    }

    static QString dataFolder(const TempDir& dir, bool unusable) {
        const QString path = dir.path() + QStringLiteral("/data");
        if (unusable) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        return path;
    }

    TempDir dir;
    QString folder;
    ManualClock clock;
    ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    EventStore store{folder, clock, sched};
    CallLog log;
    FakeProcessTable processes;
    FakeDoubles doubles;
    PanelViewport viewport;
    std::unique_ptr<AppModel> model;
};

} // namespace kv::test
