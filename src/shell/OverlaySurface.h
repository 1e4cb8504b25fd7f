#pragma once
// The rounded backdrop of every pill row and alert card: the window colour with a wash of the
// accent from the top-left corner, a hairline white border, and a soft shadow below it. A paint
// helper: the card or row paints the fill and the border inside its own rectangle, while the
// container paints the shadow, which reaches beyond the card.
#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QRegion;

namespace kv {

struct OverlaySurface {
    QColor accent;
    qreal radius = 0;

    static constexpr qreal kWashOpacity = 0.14;
    static constexpr qreal kBorderOpacity = 0.16;
    static constexpr qreal kShadowOpacity = 0.3;
    static constexpr qreal kShadowRadius = 7;
    static constexpr qreal kShadowOffsetY = 3;

    QPainterPath shape(const QRectF& rect) const;
    // Behind the content: the window colour, then the accent wash.
    void paintBackground(QPainter& painter, const QRectF& rect) const;
    // In front of the content: the 1-pixel border inside the edge.
    void paintBorder(QPainter& painter, const QRectF& rect) const;
    // Below the surface, painted by whoever holds it.
    void paintShadow(QPainter& painter, const QRectF& rect) const;
    // The part of the window the surface at `rect` takes: its outline, and with `shadow` also the
    // area its shadow reaches.
    QRegion region(const QRectF& rect, bool shadow) const;
};

} // namespace kv
