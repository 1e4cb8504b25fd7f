#pragma once
// Doubles of the sources the activity model listens to. Each records its calls in a shared log, so a
// test can check the order in which the model switches them.
#include "core/ModelPorts.h"
#include "platform/SystemEvents.h"

#include <QString>
#include <QStringList>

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

} // namespace kv::test
