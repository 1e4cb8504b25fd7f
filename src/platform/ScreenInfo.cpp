/*
 * Computes panel limits and placement from display rectangles alone, without keeping state. Limits
 * come from the visible frame and the panel's top edge, while screenFor() picks the display by its
 * whole frame, so a corner behind a top bar still finds its screen.
 */
#include "platform/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace kv {

PanelLimits limitsBelow(const ScreenInfo& screen, qreal top) {
    const QRectF& v = screen.visibleFrame;
    PanelLimits l;
    // With the visible bottom at 1080 and top at 30 this gives 1040; near the bottom the minimum
    // height wins.
    l.maxHeight = std::max(kPanelMinHeight, std::floor(v.bottom() - top - 10));
    l.maxWidth = std::floor(v.width() - 2 * kPanelScreenMargin);
    l.topInset = std::max({qreal(10), screen.safeAreaTop, v.top() - screen.frame.top()});
    return l;
}

PanelLimits firstLimits(const ScreenInfo& screen) { return limitsBelow(screen, screen.frame.top()); }

std::optional<ScreenInfo> screenFor(const std::vector<ScreenInfo>& screens, const std::optional<ScreenInfo>& main,
                                    QPointF probe) {
    const QPointF below(probe.x(), probe.y() + 1);
    for (const ScreenInfo& s : screens) {
        // Half-open containment: the right and bottom edges belong to the next display.
        const QRectF& f = s.frame;
        if (below.x() >= f.left() && below.x() < f.left() + f.width() && below.y() >= f.top() &&
            below.y() < f.top() + f.height())
            return s;
    }
    return main;
}

std::optional<PanelLimits> firstLimits(const Screens& screens) {
    std::optional<ScreenInfo> screen = screens.main();
    if (!screen) {
        const std::vector<ScreenInfo> all = screens.all();
        if (!all.empty()) screen = all.front();
    }
    if (!screen) return std::nullopt;
    return firstLimits(*screen);
}

QRectF clampToVisible(const ScreenInfo& screen, QPointF topLeft, QSizeF size) {
    const QRectF& v = screen.visibleFrame;
    const qreal w = size.width();
    qreal h = size.height();
    const qreal right = v.left() + v.width();
    // The left margin is applied last, so it wins for a panel too wide to fit: width 1200 in a
    // frame from 0 to 1000 gives x = 8.
    const qreal x = std::max(v.left() + kPanelScreenMargin, std::min(topLeft.x(), right - w - kPanelScreenMargin));
    const qreal top = topLeft.y();
    const qreal floor = v.top() + v.height() - kPanelScreenMargin;
    // With floor at 992, top 700 and height 400 the height becomes 292; from top 950 it stays at
    // 100 and reaches past the margin.
    if (top + h > floor) h = std::max(kPanelMinHeight, floor - top);
    return QRectF(x, top, w, h);
}

} // namespace kv
