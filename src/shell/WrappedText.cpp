/*
 * Measures and paints wrapped text. Both methods go through layOut(), so a height asked for a
 * width matches the lines painted in a rect of that width.
 */
#include "shell/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kv {
namespace {

// Lays the text out in `width`; returns the height taken.
qreal layOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    // The leading belongs between lines, so the last one is taken off: three lines of 15 with a
    // leading of 2 take 49, not 51.
    return std::ceil(y - (layout.lineCount() ? leading : 0));
}

} // namespace

qreal WrappedText::height(qreal width) const {
    // Empty text still takes the height of one line.
    if (text.isEmpty()) return std::ceil(QFontMetricsF(font).height());
    QTextLayout layout(text, font);
    return layOut(layout, width);
}

void WrappedText::paint(QPainter& painter, const QRectF& rect, const QColor& color) const {
    QTextLayout layout(text, font);
    layOut(layout, rect.width());
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

} // namespace kv
