// The activity model's sensor sessions: each snapshot of live (sensor, app) keys begins sessions for
// new keys, gives vanished keys a grace before their session ends, and a lost or unreadable feed ends
// every session as interrupted.
#include "core/AppModel.h"

#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "records/WatchEvent.h"

#include <QStringBuilder>

#include <algorithm>

namespace kv {

void AppModel::handleSnapshot(const Snapshot& snapshot, Date date) {
    if (snapshot.isActivity()) updateSensorActivity(snapshot, date);
    else pauseSensorHistory(MonitorStatus::limited, date);
}

void AppModel::updateSensorActivity(const Snapshot& snapshot, Date date) {
    const MonitorStatus previous = monitorStatus_;
    setMonitorStatus(MonitorStatus::reporting);

    const QList<Key> keys = snapshot.orderedKeys();
    // Room for every session the snapshot begins, made at once: a burst of new uses then grows
    // neither the live sessions nor the history one entry at a time. The history's room is made
    // once the first session has begun: making it writes the memory, which the first alert need
    // not wait for.
    qsizetype toBegin = std::count_if(keys.cbegin(), keys.cend(), [this](const Key& key) { return !liveKeys_.contains(key); });
    if (toBegin > 0) reserveActive(toBegin);

    bool began = false;
    for (const Key& key : keys) {
        if (auto pending = pendingEnds_.find(key); pending != pendingEnds_.end()) {
            scheduler_.cancel(pending->work);
            pendingEnds_.erase(pending);
        }
        if (!liveKeys_.contains(key)) {
            begin(key, date);
            --toBegin;
            if (!began && toBegin > 0) store_.makeRoomForNewEntries(toBegin);
            began = true;
        }
    }
    // The pill's deadlines once for all sessions the snapshot began: a pass looks at every live
    // session, so a pass per session would make a burst of new uses cost the square of its size
    // before its last alert. Until then nothing differs: the pill shows only sessions within their
    // deadline whether or not the pass has run.
    if (began) schedulePillExpiry();

    const QSet<Key>& present = snapshot.keys();
    for (const ActiveUse& use : std::as_const(active_)) {
        if (present.contains(use.key) || pendingEnds_.contains(use.key)) continue;
        const std::uint64_t serial = ++graceSerial_;
        const Key key = use.key;
        const TimerId work = scheduler_.after(kEndGrace, [this, key, serial] { finish(key, serial); }, this);
        pendingEnds_.insert(key, PendingEnd{date, work, serial});
    }

    if (previous != MonitorStatus::reporting) activeChange();
}

void AppModel::begin(const Key& key, Date date) {
    const QString name = appName_(key.bundleID);
    const bool whileAway = isLocked_ && settings_.awayMode();
    const bool firstTime = store_.markSeen(QString(key.bundleID % u'|' % toString(key.sensor)));

    WatchEvent event;
    event.id = QUuid::createUuid();
    event.sensor = key.sensor;
    event.bundleID = key.bundleID;
    event.appName = name;
    event.start = date;
    event.whileAway = whileAway;
    event.firstTime = firstTime;
    store_.insert(event);

    appendActive(ActiveUse{key, name, date, event.id, clock_.uptime()});
    activeChange();

    if (!settings_.alerts(key.sensor)) return;
    if (store_.trusted().contains(key.bundleID)) return;
    if (!onAlert) return;
    SensorAlert alert;
    alert.id = QUuid::createUuid();
    alert.bundleID = key.bundleID;
    alert.appName = name;
    alert.sensors = {key.sensor};
    alert.firstTime = firstTime;
    alert.date = date;
    alert.count = 1;
    onAlert(alert);
}

void AppModel::finish(const Key& key, std::uint64_t serial) {
    const auto pending = pendingEnds_.constFind(key);
    if (pending == pendingEnds_.cend() || pending->serial != serial) return;
    const Date missingSince = pending->date;
    pendingEnds_.erase(pending);

    const auto use = std::find_if(active_.cbegin(), active_.cend(), [&](const ActiveUse& u) { return u.key == key; });
    if (use == active_.cend()) return;
    const QUuid eventID = use->eventID;
    removeActive(use - active_.cbegin());
    QSet<QUuid> hidden = hiddenPillSessions_;
    hidden.remove(eventID);
    setHiddenPillSessions(std::move(hidden));
    schedulePillExpiry();
    store_.endEvent(eventID, missingSince, false);
    activeChange();
}

void AppModel::pauseSensorHistory(MonitorStatus status, Date date) {
    const bool changed = status != monitorStatus_ || !active_.isEmpty();
    setMonitorStatus(status);

    for (const ActiveUse& use : std::as_const(active_)) {
        const auto pending = pendingEnds_.constFind(use.key);
        store_.endEvent(use.eventID, pending != pendingEnds_.cend() ? pending->date : date, true);
    }
    for (const PendingEnd& pending : std::as_const(pendingEnds_)) scheduler_.cancel(pending.work);
    pendingEnds_.clear();
    setHiddenPillSessions({});
    if (!active_.isEmpty()) clearActive();
    schedulePillExpiry();
    if (changed) activeChange();
}

} // namespace kv
