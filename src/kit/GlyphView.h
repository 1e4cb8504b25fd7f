#pragma once
// Draws one icon: the 24-unit artwork scaled to a size × size square, each part filled with the
// caller's colour under its own fill rule, the first part at the back. A paint helper any widget
// (or an image) can use.
#include "kit/Glyph.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace kv {

struct GlyphView {
    Glyph glyph = Glyph::mic;
    qreal size = 16;

    // Draws the square centred in `frame`.
    void paint(QPainter& painter, const QRectF& frame, const QColor& color) const;
    // The parts' paths scaled and placed for a square whose top left is `origin`.
    std::vector<GlyphPart> placedParts(QPointF origin) const;
};

} // namespace kv
