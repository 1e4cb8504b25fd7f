/*
 * Paints the glass background once into an image and copies that image on later paints. setTint(),
 * setOpaque() and a resize empty cache_, and paintEvent() rebuilds it through paintGlass(), which
 * works only from its arguments and so can draw onto another painter as well.
 */
#include "kit/GlassSurface.h"

#include "kit/NotchShape.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace kv {

GlassSurface::GlassSurface(qreal cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), tint_(GlassTint::forFrost(70)) {
    // Lets mouse events pass to what lies behind the surface.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlassSurface::setTint(const GlassTint& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    cache_ = QImage();
    update();
}

void GlassSurface::setOpaque(bool opaque) {
    if (opaque == opaque_) return;
    opaque_ = opaque;
    cache_ = QImage();
    update();
}

QColor GlassSurface::opaqueBase() { return QColor(26, 26, 32); }

void GlassSurface::paintGlass(QPainter& painter, QSizeF size, qreal cornerRadius, const GlassTint& tint, bool opaque) {
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath silhouette = notchPath(bounds, cornerRadius, true);
    if (silhouette.isEmpty()) return;
    silhouette.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted from the bottom up: the opaque base must lie under the tinted fills, or it would
    // hide them.
    if (opaque) painter.fillPath(silhouette, opaqueBase());
    painter.fillPath(silhouette, tint.frostFill);
    QLinearGradient shade(bounds.topLeft(), bounds.bottomLeft());
    for (std::size_t i = 0; i < tint.gradient.size(); ++i) shade.setColorAt(GlassTint::kGradientStops[i], tint.gradient[i]);
    painter.fillPath(silhouette, shade);

    // The border: stroked in a layer of its own, then kept only inside the silhouette and faded
    // towards the top. Clip paths are not antialiased, so both masks are painted in.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels: 300 by 100 at ratio 2 gives 600 by 200.
    QImage layer((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        QPen pen(tint.border, GlassTint::kBorderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        lp.strokePath(notchPath(bounds, cornerRadius, false), pen);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.fillPath(silhouette, Qt::black);
        QLinearGradient fade(bounds.topLeft(), bounds.bottomLeft());
        for (std::size_t i = 0; i < GlassTint::kBorderFadeStops.size(); ++i) {
            // DestinationIn multiplies the layer's alpha by the fade's and ignores its colour, so
            // a border alpha of 0.8 under a fade of 0.5 becomes 0.4. Applied to the painter
            // directly, it would fade the glass too.
            QColor c(255, 255, 255);
            c.setAlphaF(float(GlassTint::kBorderFadeAlphas[i]));
            fade.setColorAt(GlassTint::kBorderFadeStops[i], c);
        }
        lp.fillRect(bounds, fade);
    }
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

void GlassSurface::resizeEvent(QResizeEvent*) { cache_ = QImage(); }

void GlassSurface::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    const qreal dpr = devicePixelRatioF();
    // The size test also catches a move to a screen with another pixel ratio.
    if (cache_.isNull() || cache_.size() != (QSizeF(size()) * dpr).toSize()) {
        cache_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before cp opens, as paintGlass() reads the ratio from its device.
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter cp(&cache_);
        paintGlass(cp, size(), cornerRadius_, tint_, opaque_);
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), cache_);
}

} // namespace kv
