#pragma once
// Doubles of the sources the activity model listens to. Each records its calls in a shared log, so a
// test can check the order in which the model switches them.
#include "ScriptedLoginService.h"

#include "core/AppModel.h"
#include "core/ModelPorts.h"
#include "platform/DefaultsStore.h"
#include "platform/SystemEvents.h"
#include "updater/UpdateManager.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv::test {

// The calls the doubles received, as "name.start" / "name.stop" / ...
struct CallLog {
    QStringList calls;
    void add(const QString& name, const char* what) { calls.append(name + u'.' + QLatin1String(what)); }
    // The entries for one source, in order.
    QStringList of(const QString& name) const {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(name + u'.')) out.append(c);
        return out;
    }
};

// Start and stop recorded under a name, with whether the double runs now.
template <typename Base>
class Recorded : public Base {
public:
    Recorded(CallLog& log, QString name) : log_(log), name_(std::move(name)) {}
    void start() override {
        log_.add(name_, "start");
        running = true;
    }
    void stop() override {
        log_.add(name_, "stop");
        running = false;
    }
    bool running = false;

protected:
    CallLog& log_;
    QString name_;
};

using FakeSensorFeed = Recorded<SensorFeed>;
using FakeLid = Recorded<LidWatch>;
using FakePower = Recorded<PowerWatch>;
using FakeDrives = Recorded<DriveWatch>;
using FakeSpeaker = Recorded<Switchable>;

class FakeInput final : public Recorded<InputWatch> {
public:
    using Recorded::Recorded;
    bool hasAccess() override { return access; }
    void requestAccess() override {
        log_.add(name_, "requestAccess");
        if (grantOnRequest) access = true;
    }
    bool access = false;
    bool grantOnRequest = false;
};

class FakeCaptureWatcher final : public CaptureWatcher {
public:
    explicit FakeCaptureWatcher(CallLog& log) : log_(log) {}
    bool start(const QString& root, const QList<WatchEvent>& recentHistory) override {
        log_.add(QStringLiteral("capture"), "start");
        roots.append(root);
        recent = recentHistory;
        return startSucceeds;
    }
    void stop() override { log_.add(QStringLiteral("capture"), "stop"); }
    void checkAccess(const QString& path) override { probed.append(path); }
    QStringList probed;
    QStringList roots;          // every root it was started on
    QList<WatchEvent> recent;   // the history handed to the latest start
    bool startSucceeds = true;

private:
    CallLog& log_;
};

class FakeSystemEvents final : public SystemEvents {
public:
    explicit FakeSystemEvents(CallLog& log) : log_(log) {}
    void start() override { log_.add(QStringLiteral("system"), "start"); }
    void stop() override { log_.add(QStringLiteral("system"), "stop"); }

    // What the session reports, delivered as the real source does (callbacks may be empty).
    void lock() { if (onLock) onLock(); }
    void unlock() { if (onUnlock) onUnlock(); }
    void willSleep() { if (onWillSleep) onWillSleep(); }
    void didWake() { if (onDidWake) onDidWake(); }

private:
    CallLog& log_;
};

// The doubles of one model, reached while the model that took them lives.
struct FakeDoubles {
    FakeSensorFeed* feed = nullptr;
    FakeCaptureWatcher* capture = nullptr;
    FakeLid* lid = nullptr;
    FakeInput* input = nullptr;
    FakePower* power = nullptr;
    FakeDrives* usb = nullptr;
    FakeSpeaker* speaker = nullptr;
    FakeSystemEvents* system = nullptr;
    ScriptedLoginService* loginService = nullptr;
};

// A model's parts, each a double recording into `log`, with a real updater that checks nothing by
// itself.
struct FakeParts : FakeDoubles {
    FakeParts(CallLog& log, DefaultsStore& defaults, Clock& clock, Scheduler& scheduler) {
        parts.clock = &clock;
        parts.scheduler = &scheduler;
        feed = put(parts.sensors, std::make_unique<FakeSensorFeed>(log, QStringLiteral("sensors")));
        capture = put(parts.captureMonitor, std::make_unique<FakeCaptureWatcher>(log));
        lid = put(parts.lid, std::make_unique<FakeLid>(log, QStringLiteral("lid")));
        input = put(parts.input, std::make_unique<FakeInput>(log, QStringLiteral("input")));
        power = put(parts.power, std::make_unique<FakePower>(log, QStringLiteral("power")));
        usb = put(parts.usb, std::make_unique<FakeDrives>(log, QStringLiteral("usb")));
        speaker = put(parts.speaker, std::make_unique<FakeSpeaker>(log, QStringLiteral("speaker")));
        system = put(parts.systemEvents, std::make_unique<FakeSystemEvents>(log));
        loginService = put(parts.loginService, std::make_unique<ScriptedLoginService>());
        // An http address is refused before any connection: an automatic check fails quietly offline.
        UpdateManager::Options offline;
        offline.downloadURL = QUrl(QStringLiteral("http://127.0.0.1/download/Kestravine.tar.xz"));
        parts.updates = std::make_unique<UpdateManager>(defaults, clock, scheduler, offline);
    }

    AppModel::Parts parts;

private:
    template <typename Double, typename Slot>
    static Double* put(std::unique_ptr<Slot>& slot, std::unique_ptr<Double> made) {
        Double* raw = made.get();
        slot = std::move(made);
        return raw;
    }
};

} // namespace kv::test
