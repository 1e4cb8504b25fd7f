/*
 * Draws a status both as a wide menu-bar bitmap and as square tray bitmaps, and keeps finished
 * sets in one process-wide hash. A request becomes a cache key first; on a miss the dot colours
 * and the mark's ink are worked out once and given to both renderers, so the two forms agree. The
 * hash has no lock, which is why calls must stay on one thread.
 */
#include "shell/StatusIcon.h"

#include "kit/KestravineLogo.h"
#include "kit/SensorStyle.h"
#include "kit/Theme.h"
#include "shell/SquareStatusIcon.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// The order of `active` counts in the comparison, because the dots are drawn in that order.
struct CacheKey {
    std::vector<Sensor> active;
    bool showMark;
    bool dark;
    bool limited;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0) {
    QtPrivate::QHashCombine combine;
    for (Sensor s : key.active) seed = combine(seed, int(s));
    seed = combine(seed, key.showMark);
    seed = combine(seed, key.dark);
    return combine(seed, key.limited);
}

QHash<CacheKey, StatusImage>& cache() {
    static QHash<CacheKey, StatusImage> images;
    return images;
}

constexpr qreal kMarkBox = 14;
constexpr qreal kMarkTop = 2;
constexpr qreal kDot = 6;
constexpr qreal kDotStep = 9; // a dot and its 3-pixel gap
constexpr qreal kFirstDotAfterMark = 18;

void drawMark(QPainter& p, const QColor& color) {
    KestravineLogo::fillMark(p, QRectF(0, kMarkTop, kMarkBox, kMarkBox), color);
}

// The colours of the dots, in order: the sensors in use, then orange while the feed is not reporting.
std::vector<QColor> dotColours(const std::vector<Sensor>& active, bool dark, bool limited) {
    std::vector<QColor> dots;
    for (Sensor s : active) dots.push_back(sensorStyle(s).color);
    if (limited) dots.push_back(Theme::systemOrange().resolve(dark ? Appearance::dark : Appearance::light));
    return dots;
}

// The mark's colour: black for a template (the host tints it), else white on a dark bar and dimmed
// black on a light one.
QColor markInk(bool dark, bool isTemplate) {
    QColor ink(Qt::black);
    if (!isTemplate && dark) ink = Qt::white;
    else if (!isTemplate) ink.setAlphaF(0.85f);
    return ink;
}

QImage render(const std::vector<QColor>& dots, bool showMark, const QColor& ink) {
    const int w = StatusIcon::width(int(dots.size()), showMark);
    const QSize pixels(std::max(1, int(std::ceil(w * StatusIcon::kScale))), StatusIcon::kHeight * StatusIcon::kScale);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image; // no bitmap: an empty image, still cached
    // Set before the painter opens, so that drawing below is in logical pixels: a mark and one dot
    // take 24 by 18 units on a bitmap of 48 by 36.
    image.setDevicePixelRatio(StatusIcon::kScale);
    image.fill(Qt::transparent);

    QPainter p(&image);
    if (!p.isActive()) return image;
    p.setRenderHint(QPainter::Antialiasing);
    qreal x = 0;
    if (showMark) {
        drawMark(p, ink);
        x = kFirstDotAfterMark;
    }
    p.setPen(Qt::NoPen);
    for (const QColor& c : dots) {
        p.setBrush(c);
        p.drawEllipse(QRectF(x, (StatusIcon::kHeight - kDot) / 2, kDot, kDot));
        x += kDotStep;
    }
    return image;
}

} // namespace

int StatusIcon::width(int dots, bool showMark) {
    int w = 0;
    // Must match the offsets `render` draws at: with the mark, two dots give 18 + 12 + 3 = 33, and
    // the second dot, starting at 18 + 9, ends at 33.
    if (dots > 0) w = (showMark ? 18 : 0) + 6 * dots + 3 * (dots - 1);
    else w = showMark ? 14 : 0;
    return std::max(6, w);
}

StatusImage StatusIcon::image(const std::vector<Sensor>& active, bool showMark, bool dark, bool limited) {
    const bool isTemplate = active.empty() && !limited && showMark;
    // Clearing `dark` before the key is built lets both appearances share one cached template.
    if (isTemplate) dark = false; // a template follows the menu bar by itself
    CacheKey key{active, showMark, dark, limited};
    auto& images = cache();
    if (auto hit = images.constFind(key); hit != images.constEnd()) return hit.value();

    const std::vector<QColor> dots = dotColours(active, dark, limited);
    const QColor ink = markInk(dark, isTemplate);
    StatusImage made{render(dots, showMark, ink), {}, isTemplate};
    for (int side : SquareStatusIcon::kSizes) made.square.push_back(SquareStatusIcon::render(side, showMark, ink, dots));
    // The whole cache goes at once, with no record of which entry is oldest. Images returned
    // earlier stay valid, since callers hold their own implicitly shared copies.
    if (std::size_t(images.size()) > kCacheLimit) images.clear();
    images.insert(std::move(key), made);
    return made;
}

std::size_t StatusIcon::cacheSize() { return std::size_t(cache().size()); }

} // namespace kv
