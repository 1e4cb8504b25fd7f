#pragma once
// Soft shadows and glows under a shape. QPainter has no blur: the shape is filled into an image,
// blurred once and cached by shape, colour, radius and pixel density, so repaints only draw the image.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace kv {

struct ShapeShadow {
    QColor color;
    qreal radius = 0; // blur radius in logical pixels
    QPointF offset;

    // Draws the shadow of `shape` (in the painter's coordinates) below whatever is painted next.
    void paint(QPainter& painter, const QPainterPath& shape) const;

    // The blurred shape with its top left at the returned image's offset from the shape's bounds:
    // the image extends `margin()` beyond the bounds on every side.
    static QImage blurred(const QPainterPath& shape, const QColor& color, qreal radius, qreal devicePixelRatio);
    static qreal margin(qreal radius) { return 2 * radius + 1; }
};

} // namespace kv
