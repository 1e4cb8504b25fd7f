#pragma once
// The alert cards on screen: bursts from one source merge into one card, at most three cards stay,
// and each goes by itself after a while unless the pointer rests on it.
#include "core/SensorAlert.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <vector>

namespace kv {

class AlertQueue : public QObject {
    Q_OBJECT
public:
    static constexpr Micros kMergeWindow = std::chrono::seconds(3);
    static constexpr std::size_t kMaxCards = 3;
    static constexpr double kShowSeconds = 12;
    static constexpr double kAfterHoverSeconds = 5;

    explicit AlertQueue(Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    ~AlertQueue() override;

    // Newest first.
    const std::vector<SensorAlert>& items() const { return items_; }
    void setItems(std::vector<SensorAlert> items);

    // Called after push, dismiss and dismissAll, and by the cards when their size changes.
    std::function<void()> onChange;

    // Merges the alert into a card of the same source within the merge window, or adds a card.
    void push(const SensorAlert& alert);
    void dismiss(const QUuid& id);
    void dismissAll(const QString& bundleID);
    // Holds a card while the pointer is inside it; leaving it dismisses it a few seconds later.
    void hover(const QUuid& id, bool inside);

    bool isHovered(const QUuid& id) const { return hovered_.contains(id); }
    bool hasTimer(const QUuid& id) const { return timers_.contains(id); }

signals:
    void itemsChanged(const std::vector<SensorAlert>& items);

private:
    void schedule(const QUuid& id, double seconds);
    void forget(const QUuid& id); // cancels its timer and releases its hover
    void changed();

    Scheduler& scheduler_;
    std::vector<SensorAlert> items_;
    QHash<QUuid, TimerId> timers_;
    QSet<QUuid> hovered_;
};

} // namespace kv
