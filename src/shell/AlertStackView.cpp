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
    QHash<QUuid, AlertCard*> kept;
    std::vector<AlertCard*> order;
    for (const SensorAlert& alert : queue_.items()) {
        AlertCard* card = byId_.take(alert.id);
        if (card) {
            if (!(card->alert() == alert)) card->setAlert(alert);
        } else {
            card = new AlertCard(queue_, model_, store_, alert, this);
            connect(card, &AlertCard::heightChanged, this, [this] { relayout(); });
            card->show();
        }
        kept.insert(alert.id, card);
        order.push_back(card);
    }
    // Gone: a card may be going from its own click handler, so it only goes once that returns.
    for (AlertCard* gone : std::as_const(byId_)) {
        gone->hide();
        gone->deleteLater();
    }
    byId_ = std::move(kept);
    order_ = std::move(order);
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
