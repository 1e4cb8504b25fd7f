/*
 * Lays out a row of buttons and paints the translucent capsule behind them. The layout margins and
 * capsuleRect() use the same constants, which keeps the buttons over the painted shape. Painting
 * goes from back to front: shadow, the two backdrop fills, then the border.
 */
#include "kit/NotchDockBar.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/GlassTint.h"
#include "kit/ShapeShadow.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

QColor DockGlassBackground::materialFill() {
    // The thin material over a dark desktop, as a flat colour.
    QColor c(58, 58, 66);
    c.setAlphaF(0.62f);
    return c;
}

QColor DockGlassBackground::darkLayer() const {
    // Alpha runs from 0.36 at frost 0 to 0.72 at frost 100; frost 70 gives 0.36 * 0.7 + 0.36 =
    // 0.612.
    const qreal f = GlassTint::clampFrost(frost) / 100;
    QColor c(9, 9, 14);
    c.setAlphaF(float(0.36 * f + 0.36));
    return c;
}

void DockGlassBackground::paint(QPainter& painter, const QRectF& capsule) const {
    const QPainterPath shape = continuousRoundedRect(capsule, capsule.height() / 2);
    painter.fillPath(shape, materialFill());
    painter.fillPath(shape, darkLayer());
}

NotchDockBar::NotchDockBar(double frost, qreal leadingPadding, qreal trailingPadding, QWidget* parent)
    : QWidget(parent), background_{frost}, row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(kShadowMargin + int(leadingPadding), int(kTop), kShadowMargin + int(trailingPadding),
                             int(kBottom));
    row_->setSpacing(int(kSpacing));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NotchDockBar::sizeHint() const { return {row_->sizeHint().width(), int(kBandHeight)}; }

void NotchDockBar::addWidget(QWidget* widget) {
    row_->addWidget(widget, 0, Qt::AlignVCenter);
    // Every button sits in the 38-pixel row.
    widget->setMaximumHeight(int(kHeight));
}

void NotchDockBar::setFrost(double frost) {
    background_.frost = frost;
    update();
}

QRectF NotchDockBar::capsuleRect() const {
    // A widget 200 wide gets a capsule from x = 22 that is 200 - 44 = 156 wide.
    return QRectF(kShadowMargin, kTop, width() - 2 * kShadowMargin, kHeight);
}

void NotchDockBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const QPainterPath shape = continuousRoundedRect(capsule, capsule.height() / 2);
    // A radius of 10 makes the shadow image reach 21 pixels past the shape, which fits the
    // 22-pixel side margin.
    ShapeShadow{QColor(0, 0, 0, 107), 10, QPointF(0, 5)}.paint(p, shape); // black at 0.42
    background_.paint(p, capsule);
    p.setPen(QPen(QColor(255, 255, 255, 71), 1)); // white at 0.28, inside the edge
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half a pixel of inset keeps the 1-pixel line within the
    // capsule.
    const QRectF inner = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawPath(continuousRoundedRect(inner, inner.height() / 2));
}

} // namespace kv
