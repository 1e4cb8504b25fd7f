#pragma once
#include "platform/Scheduler.h"

#include <QTimer>

#include <unordered_map>

namespace kv {

// Scheduler on the Qt event loop of the thread that owns it (the main thread).
// Delays below a minute use precise timers; hourly and daily timers use very coarse ones.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId after(Micros delay, std::function<void()> fn, QObject* context = nullptr) override;
    TimerId every(Micros interval, std::function<void()> fn, QObject* context = nullptr,
                  Micros tolerance = Micros(0)) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;

private:
    TimerId add(Micros delay, bool repeating, std::function<void()> fn, QObject* context);

    struct Entry {
        QTimer* timer;
        bool repeating;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::unordered_map<TimerId, Entry> timers_;
    TimerId next_ = 1;
};

} // namespace kv
