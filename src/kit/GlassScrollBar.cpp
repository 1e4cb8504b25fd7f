/*
 * Hands the area's vertical bar to SlimScrollBar with the glass's bottom margin.
 */
#include "kit/GlassScrollBar.h"

#include "kit/SlimScrollBar.h"

#include <QAbstractScrollArea>

namespace kv {

void GlassScrollBar::apply(QAbstractScrollArea* area) {
    SlimScrollBar::apply(area->verticalScrollBar(), kBottomMargin);
}

} // namespace kv
