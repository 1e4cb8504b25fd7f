/*
 * Keeps the list of alerts on screen, newest first, with at most one dismissal timer and one hover
 * mark per alert id. Changes are made on a copy of the list and handed to setItems(), which emits
 * itemsChanged so the cards follow; changed() then tells the owner. An alert leaves by its timer,
 * by a dismissal or by being pushed out, and forget() clears its timer and hover mark each time.
 */
#include "shell/AlertQueue.h"

#include <algorithm>

namespace kv {

AlertQueue::AlertQueue(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

AlertQueue::~AlertQueue() {
    for (TimerId t : std::as_const(timers_)) scheduler_.cancel(t);
}

void AlertQueue::setItems(std::vector<SensorAlert> items) {
    items_ = std::move(items);
    emit itemsChanged(items_);
}

void AlertQueue::push(const SensorAlert& alert) {
    SensorAlert next = alert;
    std::vector<SensorAlert> items = items_;
    const auto old = std::find_if(items.begin(), items.end(), [&](const SensorAlert& o) {
        // Taken as a distance, since the new alert may carry the earlier date. The merged card
        // takes the new date, so the window slides: alerts at 0, 2 and 4 seconds end up in one
        // card though the first and last are 4 apart.
        const Micros apart = o.date > next.date ? o.date - next.date : next.date - o.date;
        return o.bundleID == next.bundleID && o.captureKind == next.captureKind && apart <= kMergeWindow;
    });
    if (old != items.end()) {
        // Keeping the old id lets the view reuse the card, and lets its hover mark and timer carry
        // over.
        next.id = old->id;
        std::vector<Sensor> sensors;
        // Walking kAllSensors gives the union without duplicates and in a fixed order, whichever
        // alert came first.
        for (Sensor s : kAllSensors) {
            const auto has = [s](const SensorAlert& a) { return std::find(a.sensors.begin(), a.sensors.end(), s) != a.sensors.end(); };
            if (has(*old) || has(next)) sensors.push_back(s);
        }
        next.sensors = std::move(sensors);
        next.firstTime = next.firstTime || old->firstTime;
        next.count += old->count;
        items.erase(old); // its pending dismissal is re-armed below under the same identity
    }
    items.insert(items.begin(), next);
    if (items.size() > kMaxCards) {
        forget(items.back().id);
        items.pop_back();
    }
    setItems(std::move(items));
    // A hovered card gets no timer; hover() arms one when the pointer leaves.
    if (!hovered_.contains(next.id)) schedule(next.id, kShowSeconds);
    changed();
}

void AlertQueue::dismiss(const QUuid& id) {
    forget(id);
    std::vector<SensorAlert> items = items_;
    std::erase_if(items, [&](const SensorAlert& a) { return a.id == id; });
    setItems(std::move(items));
    changed();
}

void AlertQueue::dismissAll(const QString& bundleID) {
    std::vector<SensorAlert> items = items_;
    for (const SensorAlert& a : items)
        if (a.bundleID == bundleID) forget(a.id);
    std::erase_if(items, [&](const SensorAlert& a) { return a.bundleID == bundleID; });
    setItems(std::move(items));
    changed();
}

void AlertQueue::hover(const QUuid& id, bool inside) {
    // A leave can arrive after the alert is gone; without this test it would arm a timer for an id
    // no longer listed.
    if (std::none_of(items_.begin(), items_.end(), [&](const SensorAlert& a) { return a.id == id; })) return;
    if (inside) {
        hovered_.insert(id);
        if (const auto t = timers_.take(id)) scheduler_.cancel(t);
    } else {
        hovered_.remove(id);
        schedule(id, kAfterHoverSeconds);
    }
}

void AlertQueue::schedule(const QUuid& id, double seconds) {
    if (const auto t = timers_.take(id)) scheduler_.cancel(t);
    // The context ends the timer with the queue, so a late firing never reaches a destroyed queue.
    timers_.insert(id, scheduler_.after(kv::seconds(seconds), [this, id] {
        // The timer has already fired, so its entry goes first and forget() finds nothing to
        // cancel.
        timers_.remove(id);
        dismiss(id);
    }, this));
}

void AlertQueue::forget(const QUuid& id) {
    if (const auto t = timers_.take(id)) scheduler_.cancel(t);
    hovered_.remove(id);
}

void AlertQueue::changed() {
    if (const auto fn = onChange) fn();
}

} // namespace kv
