/*
 * Hides widgets at once and leaves their deletion to the event loop.
 */
#include "shell/WidgetDisposal.h"

#include <QLayout>
#include <QWidget>

namespace kv {

void discardWidget(QWidget* widget, QLayout* layout) {
    if (layout) layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) discardWidget(w);
        // takeAt() gave up the item, so it is freed here.
        delete item;
    }
}

} // namespace kv
