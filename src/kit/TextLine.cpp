/*
 * Measures, elides and draws one line of text, with paint() drawing exactly what elided() returns
 * for the rectangle's width.
 */
#include "kit/TextLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

// Rounded up, so a layout that grants this width in whole pixels does not cut off a fraction and
// elide the text.
qreal TextLine::width() const { return std::ceil(QFontMetricsF(font).horizontalAdvance(text)); }

qreal TextLine::height() const { return std::ceil(QFontMetricsF(font).height()); }

QString TextLine::elided(qreal width, Qt::TextElideMode mode) const {
    return QFontMetricsF(font).elidedText(text, mode, std::max(qreal(0), width));
}

void TextLine::paint(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, Qt::TextElideMode mode) const {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // TextSingleLine makes line breaks in the text count as spaces, so it stays on one line.
    painter.drawText(rect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), elided(rect.width(), mode));
    painter.restore();
}

} // namespace kv
