/*
 * Picks a display by falling back from the status item to the main display to the first one, then
 * centres the panel on its top edge.
 */
#include "shell/PanelPlacement.h"

namespace kv {

std::optional<QPointF> overviewTopLeft(QSizeF size, const std::vector<ScreenInfo>& screens,
                                       const std::optional<ScreenInfo>& main,
                                       const std::optional<QRectF>& itemGeometry) {
    std::optional<QRectF> frame;
    if (itemGeometry) {
        const QPointF centre = itemGeometry->center();
        // The first display in list order wins where frames overlap or share an edge; a centre
        // outside all of them leaves the choice to the fallbacks below.
        for (const ScreenInfo& s : screens)
            if (s.frame.contains(centre)) {
                frame = s.frame;
                break;
            }
    }
    if (!frame && main) frame = main->frame;
    if (!frame && !screens.empty()) frame = screens.front().frame;
    if (!frame) return std::nullopt;
    return QPointF(frame->center().x() - size.width() / 2, frame->top());
}

} // namespace kv
