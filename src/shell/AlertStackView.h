#pragma once
// The content of the alert panel: the queue's cards, newest on top, in a column aligned to the
// trailing edge with room around it for the cards' shadows. A card is kept by its alert's identity
// while the queue changes, so a merge moves it with its state.
#include "shell/OverlayContent.h"

#include <QHash>
#include <QUuid>

#include <vector>

namespace kv {

class AlertCard;
class AlertQueue;
class AppModel;
class EventStore;
struct SensorAlert;

class AlertStackView : public OverlayContent {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr int kTop = 8;
    static constexpr int kSide = 24;
    static constexpr int kBottom = 24;

    AlertStackView(AlertQueue& queue, AppModel& model, EventStore& store, QWidget* parent = nullptr);

    // The cards in their order on screen.
    const std::vector<AlertCard*>& cards() const { return order_; }
    AlertCard* card(const QUuid& id) const { return byId_.value(id); }

    // Follows the queue: reuses, adds, removes and orders the cards, then takes its new size.
    void reload();
    // A card moved under a pointer that did not move gets no enter or leave event: tells each card
    // whether the pointer at `global` rests on it.
    void recheckPointer(QPoint global);

    QSize sizeHint() const override;

protected:
    std::vector<Piece> pieces() const override;

private:
    void relayout();

    AlertQueue& queue_;
    AppModel& model_;
    EventStore& store_;
    QHash<QUuid, AlertCard*> byId_;
    std::vector<AlertCard*> order_;
};

} // namespace kv
