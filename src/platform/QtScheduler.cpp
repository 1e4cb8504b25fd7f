/*
 * Keeps one QTimer per entry in timers_, under an id that is not reused; a timer is active just as
 * long as its entry exists. A timeout looks its entry up by id, so one cancelled meanwhile runs
 * nothing. The map has no lock and a QTimer starts only in its own thread, so calls belong on the
 * scheduler's thread.
 */
#include "platform/QtScheduler.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace kv {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    for (auto& [id, e] : timers_) delete e.timer;
}

TimerId QtScheduler::after(Micros delay, std::function<void()> fn, QObject* context) {
    return add(delay, false, std::move(fn), context);
}

TimerId QtScheduler::every(Micros interval, std::function<void()> fn, QObject* context, Micros) {
    return add(interval, true, std::move(fn), context);
}

TimerId QtScheduler::add(Micros delay, bool repeating, std::function<void()> fn, QObject* context) {
    const TimerId id = next_++;
    auto* timer = new QTimer;
    timer->moveToThread(thread());
    // Rounds up to whole milliseconds: 1 µs becomes 1 ms, 1500 µs become 2 ms, and a negative
    // delay becomes 0.
    const auto ms = std::max<long long>(0, (delay.count() + 999) / 1000);
    timer->setTimerType(ms < 60'000 ? Qt::PreciseTimer : Qt::VeryCoarseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(static_cast<int>(std::min<long long>(ms, std::numeric_limits<int>::max())));
    timers_.emplace(id, Entry{timer, repeating, context != nullptr, QPointer<QObject>(context), std::move(fn)});
    QObject::connect(timer, &QTimer::timeout, this, [this, id] {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        // A null QPointer alone could also mean that no context was given.
        if (it->second.hasContext && !it->second.context) {
            cancel(id);
            return;
        }
        auto fn = it->second.fn; // the callback may cancel its own timer
        // For a one-shot timer this erases the entry, so `it` is invalid afterwards and
        // isActive(id) is already false inside fn.
        if (!it->second.repeating) cancel(id);
        fn();
    });
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second.timer->stop();
    // cancel() can run inside this timer's own timeout, where deleting the sender at once would be
    // unsafe.
    it->second.timer->deleteLater();
    timers_.erase(it);
}

bool QtScheduler::isActive(TimerId id) const { return timers_.count(id) != 0; }

Scheduler& Scheduler::main() {
    // Created on first use and never deleted, so it stays usable during static destruction.
    static QtScheduler* scheduler = [] {
        auto* s = new QtScheduler;
        if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return *scheduler;
}

} // namespace kv
