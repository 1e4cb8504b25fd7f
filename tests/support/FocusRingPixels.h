#pragma once
// How many pixels of a widget's own rendering show the kit's focus ring colour.
#include "kit/FocusRing.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace kv::test {

inline int focusRingPixels(const QImage& rendered, const QColor& ring = FocusRing::color()) {
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && std::abs(c.red() - ring.red()) < 24 && std::abs(c.green() - ring.green()) < 24 &&
                std::abs(c.blue() - ring.blue()) < 24)
                ++n;
        }
    return n;
}

inline int focusRingPixels(QWidget& widget) { return focusRingPixels(widget.grab().toImage()); }

} // namespace kv::test
