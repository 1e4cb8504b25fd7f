/*
 * Turns a shape into a blurred, tinted image and draws it behind the shape. blurred() looks in a
 * shared cache first; on a miss it fills the shape in black, blurs just the alpha channel and
 * writes the colour back with the new alpha. paint() then places the image so that its margin
 * falls outside the shape's bounds.
 */
#include "kit/ShapeShadow.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {
namespace {

// One pass of a horizontal then a vertical running-sum box blur over the alpha channel.
void boxBlur(std::vector<float>& a, int w, int h, int r) {
    if (r <= 0) return;
    std::vector<float> tmp(a.size());
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float sum = 0;
        // The window around the first pixel; positions outside the row repeat its edge pixel. With
        // r = 1 the sum is a[0] + a[0] + a[1].
        for (int x = -r; x <= r; ++x) sum += a[y * w + std::clamp(x, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            tmp[y * w + x] = sum * norm;
            // Sliding the window adds the pixel that enters and drops the one that leaves, so the
            // cost per pixel does not grow with the radius.
            sum += a[y * w + std::min(x + r + 1, w - 1)] - a[y * w + std::max(x - r, 0)];
        }
    }
    // The vertical pass reads tmp and writes back to `a`, so no sum reads a value it has already
    // replaced.
    for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int y = -r; y <= r; ++y) sum += tmp[std::clamp(y, 0, h - 1) * w + x];
        for (int y = 0; y < h; ++y) {
            a[y * w + x] = sum * norm;
            sum += tmp[std::min(y + r + 1, h - 1) * w + x] - tmp[std::max(y - r, 0) * w + x];
        }
    }
}

QString cacheKey(const QPainterPath& shape, const QColor& color, qreal radius, qreal dpr) {
    const QRectF b = shape.boundingRect();
    QString key = QString::number(color.rgba(), 16) + '/' + QString::number(radius) + '/' + QString::number(dpr);
    key.reserve(key.size() + shape.elementCount() * 16);
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        // Coordinates are relative to the bounds, so a shape that only moved finds its cached
        // image again.
        key += QString::asprintf(";%d,%.2f,%.2f", int(e.type), e.x - b.x(), e.y - b.y());
    }
    return key;
}

} // namespace

QImage ShapeShadow::blurred(const QPainterPath& shape, const QColor& color, qreal radius, qreal dpr) {
    // Each entry has the default cost of 1, so at most 64 images are kept.
    static QCache<QString, QImage> cache(64);
    const QString key = cacheKey(shape, color, radius, dpr);
    if (const QImage* hit = cache.object(key)) return *hit;

    const QRectF bounds = shape.boundingRect();
    const qreal m = margin(radius);
    const QSize px = (QSizeF(bounds.width() + 2 * m, bounds.height() + 2 * m) * dpr).toSize();
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        // Moves the shape's top left to (m, m), leaving room on each side for the blur to spread.
        p.translate(m - bounds.x(), m - bounds.y());
        p.fillPath(shape, Qt::black);
    }
    // Three box passes approach a Gaussian whose deviation is half the radius.
    const int w = image.width(), h = image.height();
    std::vector<float> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[std::size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    const double sigma = radius * dpr / 2;
    // Works in device pixels. Radius 10 at density 1 gives sigma 5 and sqrt(101) / 2 - 0.5 = 4.52,
    // rounded to 5: a window of 11 pixels.
    const int box = int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1) / 2 - 0.5));
    for (int pass = 0; pass < 3; ++pass) boxBlur(alpha, w, h, std::max(0, box));
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = alpha[std::size_t(y) * w + x] / 255.0f * float(color.alphaF());
            // The image format is premultiplied, so the colour has to be scaled by its alpha
            // before it is stored.
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
        }
    }
    // Set only after the fill, which scaled by dpr itself; setting it earlier would apply the
    // density twice.
    image.setDevicePixelRatio(dpr);
    // The cache takes ownership of this copy and may delete it later, which is why callers get an
    // image by value.
    cache.insert(key, new QImage(image));
    return image;
}

void ShapeShadow::paint(QPainter& painter, const QPainterPath& shape) const {
    if (shape.isEmpty() || color.alpha() == 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = blurred(shape, color, radius, dpr);
    const QRectF b = shape.boundingRect();
    const qreal m = margin(radius);
    painter.drawImage(QPointF(b.x() - m, b.y() - m) + offset, image);
}

} // namespace kv
