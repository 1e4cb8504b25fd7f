/*
 * Scales a glyph's cached parts into place and fills them in order, leaving the painter's state as
 * it was.
 */
#include "kit/GlyphView.h"

#include <QPainter>
#include <QTransform>

namespace kv {

std::vector<GlyphPart> GlyphView::placedParts(QPointF origin) const {
    const qreal scale = size / kGlyphBox;
    // Points are scaled first and moved second, so the origin stays in the caller's units. Size 16
    // gives a scale of 16 / 24, about 0.67.
    const QTransform t = QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale);
    std::vector<GlyphPart> placed;
    for (const GlyphPart& part : glyphParts(glyph)) {
        // A mapped copy; the shared cached path stays untouched.
        QPainterPath path = t.map(part.path);
        path.setFillRule(part.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        placed.push_back({std::move(path), part.evenOdd});
    }
    return placed;
}

void GlyphView::paint(QPainter& painter, const QRectF& frame, const QColor& color) const {
    const QPointF origin = frame.center() - QPointF(size / 2, size / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const GlyphPart& part : placedParts(origin)) painter.fillPath(part.path, color);
    painter.restore();
}

} // namespace kv
