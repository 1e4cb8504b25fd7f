/*
 * Stores each new value before emitting its signal, so a slot that reads the getter already sees
 * the new value.
 */
#include "kit/PanelViewport.h"

namespace kv {

void PanelViewport::setMaxHeight(qreal v) {
    maxHeight_ = v;
    emit maxHeightChanged(v);
}

void PanelViewport::setMaxWidth(qreal v) {
    maxWidth_ = v;
    emit maxWidthChanged(v);
}

void PanelViewport::setTopInset(qreal v) {
    topInset_ = v;
    emit topInsetChanged(v);
}

void PanelViewport::setIsVisible(bool v) {
    isVisible_ = v;
    emit isVisibleChanged(v);
}

} // namespace kv
