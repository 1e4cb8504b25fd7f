/*
 * Forwards a content widget's usable size hints to the viewport's callback, driven by
 * LayoutRequest events. The base filter's result is returned, so the watched widgets still get
 * their events.
 */
#include "kit/PanelSizeObserver.h"

#include "kit/PanelViewport.h"

#include <QEvent>
#include <QWidget>

namespace kv {

QSizeF PanelContentSizeKey::reduce(QSizeF current, QSizeF next) {
    return next.width() > 1 && next.height() > 1 ? next : current;
}

PanelSizeObserver::PanelSizeObserver(QWidget* content, PanelViewport* viewport, QObject* parent)
    : QObject(parent), content_(content), viewport_(viewport) {
    if (!content) return;
    content->installEventFilter(this);
    if (QWidget* host = content->parentWidget()) host->installEventFilter(this);
}

bool PanelSizeObserver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) report();
    return QObject::eventFilter(watched, event);
}

void PanelSizeObserver::report() {
    if (!content_ || !viewport_) return;
    // A hint with a side of 1 or less leaves size_ as it was, so nothing is reported.
    const QSizeF kept = PanelContentSizeKey::reduce(size_, content_->sizeHint());
    if (kept == size_) return; // reported only when the size changes
    // Stored before the callback, so a nested report of the same size stops at the check above.
    size_ = kept;
    if (viewport_->onContentSizeChange) viewport_->onContentSizeChange(size_);
}

} // namespace kv
