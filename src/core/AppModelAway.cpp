// Away mode: the lock and unlock of the screen, which device monitors run, device reports and input
// bursts recorded while locked, and the away report at unlock.
#include "core/AppModel.h"

#include "core/AppSettings.h"
#include "core/AwayReport.h"
#include "core/DeviceEvent.h"
#include "core/EventStore.h"

namespace kv {

namespace {

// Starts or stops a monitor when `wanted` differs from whether it runs.
void switchMonitor(Switchable& monitor, bool& running, bool wanted) {
    if (wanted == running) return;
    if (wanted) monitor.start();
    else monitor.stop();
    running = wanted;
}

} // namespace

void AppModel::later(std::function<void()> work) {
    // Work still queued when the model shuts down is dropped: nothing runs after shutdown().
    scheduler_.after(Micros(0), [this, work = std::move(work)] {
        if (!shutDown_) work();
    }, this);
}

void AppModel::connectAwayMonitors() {
    // Each report is handled on a later turn of the main loop, so an unlock handled first drops it.
    power_->onChange = [this](bool ac, std::optional<int> percent, std::optional<bool> charging) {
        later([this, ac, percent, charging] { powerChanged(ac, percent, charging); });
    };
    usb_->onDisk = [this](const QString& title, const QString& detail) {
        later([this, title, detail] { recordDevice(DeviceKind::usb, title, detail); });
    };
    lid_->onEvent = [this](const QString& title, const QString& detail) {
        later([this, title, detail] { recordDevice(DeviceKind::lid, title, detail); });
    };
    input_->onActivity = [this](DeviceKind kind, const QString& label, Date at) {
        later([this, kind, label, at] { inputActivity(kind, label, at); });
    };
}

void AppModel::locked() {
    if (isLocked_) return;
    setIsLocked(true);
    lockStart_ = clock_.now();
    bursts_.clear();
    updateAwayMonitors();
}

void AppModel::unlocked() {
    setIsLocked(false);
    updateAwayMonitors();
    if (!lockStart_) return;
    const Date start = *lockStart_;
    lockStart_.reset();

    // Input of the last moments before the unlock is most likely the owner coming back.
    const Date now = clock_.now();
    QSet<QUuid> inside;
    for (const InputBurst& burst : std::as_const(bursts_)) {
        if (!burst.reaches(now)) continue;
        if (const auto end = burst.endBefore(now)) store_.endEvent(burst.id, *end, false);
        else inside.insert(burst.id);
    }
    store_.remove(inside);
    bursts_.clear();

    AwayReport report = AwayReport::make(store_.events(), start, now);
    setAwayDuration(report.duration);
    setAwayEvents(std::move(report.events));
    if (settings_.awayMode() && !awayEvents_.isEmpty() && onAwayReport) onAwayReport();
}

void AppModel::updateAwayMonitors() {
    const bool away = isLocked_ && settings_.awayMode();
    switchMonitor(*lid_, lidRunning_, away && settings_.trackLid());
    switchMonitor(*input_, inputRunning_, away && (settings_.trackKeyboard() || settings_.trackPointer()));
    switchMonitor(*power_, powerRunning_, away && settings_.trackPower());
    switchMonitor(*usb_, usbRunning_, away && settings_.trackUSB());
}

void AppModel::stopAwayMonitors() {
    switchMonitor(*lid_, lidRunning_, false);
    switchMonitor(*input_, inputRunning_, false);
    switchMonitor(*power_, powerRunning_, false);
    switchMonitor(*usb_, usbRunning_, false);
}

bool AppModel::recordsAway(DeviceKind kind) const {
    return isLocked_ && settings_.awayMode() && settings_.tracks(kind);
}

void AppModel::recordDevice(DeviceKind kind, const QString& title, const QString& detail) {
    if (!recordsAway(kind)) return;
    store_.insert(DeviceEvent{kind, title, detail}.record(clock_.now()));
}

void AppModel::powerChanged(bool ac, std::optional<int> percent, std::optional<bool> charging) {
    const DeviceEvent e = DeviceEvent::power(ac, percent, charging);
    recordDevice(e.kind, e.title, e.detail);
}

void AppModel::inputActivity(DeviceKind kind, const QString& name, Date at) {
    if (!recordsAway(kind)) return;
    const QString key = toString(kind) + u'|' + name;
    const auto found = bursts_.find(key);
    if (found != bursts_.end() && found->continuesAt(at)) {
        found->add(at);
        store_.endEvent(found->id, at, false);
        return;
    }
    const WatchEvent event = DeviceEvent{kind, DeviceEvent::inputTitle(kind, name), name}.record(at);
    store_.insert(event);
    bursts_.insert(key, InputBurst::first(event.id, at));
}

} // namespace kv
