/*
 * Draws a filled rounded shape with a thin border, as a free function for other painters and as a
 * widget that stacks rows in a column. The widget stores only the two white opacities; callers
 * fill the column through its layout.
 */
#include "shell/CardFrame.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kv {

void paintCard(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border) {
    // The painter belongs to the caller, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, radius), fill);
    // A 1-pixel line whose outer edge is the shape's edge.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the half pixel inset, 11 to 10.5, so the border's curve stays
    // parallel to the fill's edge.
    painter.drawPath(continuousRoundedRect(inner, radius - 0.5));
    painter.restore();
}

CardFrame::CardFrame(qreal fillOpacity, qreal borderOpacity, QMargins padding, int spacing, QWidget* parent)
    : QWidget(parent), fill_(fillOpacity), border_(borderOpacity), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(padding);
    rows_->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), kCornerRadius, withAlpha(Qt::white, fill_), withAlpha(Qt::white, border_));
}

} // namespace kv
