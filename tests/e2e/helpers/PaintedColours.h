#pragma once
// The colours painted in an image, for the helpers that look for a window on screen by its colours.
#include <QImage>
#include <QRgb>

#include <map>

namespace kv::helper {

// How many pixels of `image` have each colour (alpha left out).
inline std::map<QRgb, int> colourCounts(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    return counts;
}

// The colour most pixels have (the background, in a window's picture); 0 for none.
inline QRgb commonest(const std::map<QRgb, int>& counts) {
    QRgb best = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            best = rgb;
        }
    return best;
}

inline QRgb commonest(const QImage& image) { return commonest(colourCounts(image)); }

} // namespace kv::helper
