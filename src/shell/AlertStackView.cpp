/*
 * Stacks the queue's cards in a column and sizes itself to them. The queue's itemsChanged leads to
 * reload(), which matches cards to alerts by id, and a card's heightChanged leads straight to
 * relayout(); both end by announcing the new outline.
 */
#include "shell/AlertStackView.h"

#include "shell/AlertCard.h"
#include "shell/AlertQueue.h"


namespace kv {

AlertStackView::AlertStackView(AlertQueue& queue, AppModel& model, EventStore& store, QWidget* parent)
    : OverlayContent(parent), queue_(queue), model_(model), store_(store) {
    connect(&queue_, &AlertQueue::itemsChanged, this, [this] { reload(); });
    reload();
}

void AlertStackView::reload() {
    order_ = keepByKey(
        byId_, queue_.items(), [](const SensorAlert& a) { return a.id; },
        [this](const SensorAlert& a) {
            auto* card = new AlertCard(queue_, model_, store_, a, this);
            // The card's first layout ran in its constructor, before this connection, so the
            // relayout() that closes reload() is what takes in its size.
            connect(card, &AlertCard::heightChanged, this, [this] { relayout(); });
            return card;
        },
        [](AlertCard* card, const SensorAlert& a) {
            if (!(card->alert() == a)) card->setAlert(a);
        });
    relayout();
}

void AlertStackView::relayout() {
    int y = kTop;
    for (AlertCard* card : order_) {
        card->move(kSide, y);
        y += card->height() + kSpacing;
    }
    setFixedSize(sizeHint());
    update();
    emit outlineChanged();
}

QSize AlertStackView::sizeHint() const {
    if (order_.empty()) return {0, 0};
    // Each card adds a gap, so one is taken off in advance. Cards of 100 and 120 give 8 + 24 - 8 +
    // 108 + 128 = 260.
    int h = kTop + kBottom - kSpacing;
    for (const AlertCard* card : order_) h += card->height() + kSpacing;
    return {AlertCard::kWidth + 2 * kSide, h};
}

void AlertStackView::recheckPointer(QPoint global) {
    for (AlertCard* card : order_) card->setPointerInside(!card->isHidden() && card->rect().contains(card->mapFromGlobal(global)));
}

std::vector<OverlayContent::Piece> AlertStackView::pieces() const {
    std::vector<Piece> out;
    for (const AlertCard* card : order_) out.push_back({card->geometry(), card->surface()});
    return out;
}

} // namespace kv
