#include "kit/FocusOrder.h"

#include <QWidget>

namespace kv {

void orderFocus(QWidget* window, const QList<FocusGroup>& groups) {
    if (!window) return;
    QList<QList<QWidget*>> stops(groups.size());
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // Qt orders only widgets that take the focus at all; one that takes it by click only today may
        // take the Tab later (a table once it has rows).
        if (w->focusPolicy() == Qt::NoFocus) continue;
        for (qsizetype g = 0; g < groups.size(); ++g)
            if (groups[g](w)) {
                stops[g] << w;
                break;
            }
    }
    QList<QWidget*> order;
    for (const QList<QWidget*>& group : stops) order << group;
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

FocusGroup focusInside(const QWidget* area) {
    return [area](const QWidget* w) { return area && (w == area || area->isAncestorOf(w)); };
}

} // namespace kv
