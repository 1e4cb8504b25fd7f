/*
 * Chooses the ink for a tray icon and applies it to bitmaps. `forTray` turns what is known of the
 * tray into a mark colour, a dark flag and, as a last resort, an edge colour. `tinted` and
 * `outlined` then work on images, the second using the first to ink its outline.
 */
#include "shell/TrayInk.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

// Pure blue has a luminance of 0.0722 and counts as dark, while pure red at 0.2126 counts as
// light.
bool TrayInk::isDarkColor(const QColor& color) {
    const QColor c = color.toRgb();
    // Relative luminance of the sRGB channels, halfway between black and white.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float y = 0.2126f * linear(c.redF()) + 0.7152f * linear(c.greenF()) + 0.0722f * linear(c.blueF());
    return y < 0.18f; // mid-grey: the luminance of #767676
}

TrayInk TrayInk::forTray(const TrayColors& tray, Appearance desktop) {
    if (tray.foreground) {
        QColor plain = tray.foreground->toRgb();
        plain.setAlpha(255);
        // A light foreground implies a dark tray, hence the negation.
        return {plain, !isDarkColor(plain), std::nullopt};
    }
    if (tray.background) {
        const bool dark = isDarkColor(*tray.background);
        return {dark ? QColor(Qt::white) : QColor(Qt::black), dark, std::nullopt};
    }
    const bool dark = desktop == Appearance::dark;
    QColor edge = dark ? QColor(Qt::black) : QColor(Qt::white);
    edge.setAlphaF(0.9f);
    return {dark ? QColor(Qt::white) : QColor(Qt::black), dark, edge};
}

QImage TrayInk::tinted(const QImage& shape, const QColor& color) {
    if (shape.isNull()) return shape;
    QImage out = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn scales the colour by the bitmap's own alpha, so antialiased edges survive the
    // tinting.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), out.deviceIndependentSize()), color);
    return out;
}

// Sides of 16 and 22 give 1 pixel, 24 and 32 give 2, and 48 gives 3.
int TrayInk::edgeWidth(int side) { return std::max(1, int(std::lround(side / 16.0))); }

QImage TrayInk::outlined(const QImage& image, const QColor& edge) {
    if (image.isNull()) return image;
    const int w = edgeWidth(std::min(image.width(), image.height()));
    // The shapes shrink by the edge's width on each side, so that the outline stays inside the slot.
    const QRect inner = image.rect().adjusted(w, w, -w, -w);
    QImage shrunk(image.size(), QImage::Format_ARGB32_Premultiplied);
    shrunk.fill(Qt::transparent);
    {
        QPainter p(&shrunk);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QImage source = image;
        source.setDevicePixelRatio(1);
        p.drawImage(inner, source);
    }
    // The outline: the shapes spread by the edge's width, then inked.
    QImage spread(image.size(), QImage::Format_ARGB32_Premultiplied);
    spread.fill(Qt::transparent);
    {
        QPainter p(&spread);
        // The test approximates a disc: at width 1 all nine offsets pass, at width 2 the four
        // corners fail, since 8 exceeds 6.
        for (int dy = -w; dy <= w; ++dy)
            for (int dx = -w; dx <= w; ++dx)
                if (dx * dx + dy * dy <= w * w + w) p.drawImage(QPoint(dx, dy), shrunk);
    }
    QImage out = tinted(spread, edge);
    {
        QPainter p(&out);
        p.drawImage(QPoint(0, 0), shrunk);
    }
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace kv
