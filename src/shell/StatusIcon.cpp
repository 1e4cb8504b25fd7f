#include "shell/StatusIcon.h"

#include "kit/KestravineLogo.h"
#include "kit/SensorStyle.h"
#include "kit/Theme.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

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
    const QSizeF box = KestravineLogo::kSize;
    const qreal scale = std::min(kMarkBox / box.width(), kMarkBox / box.height());
    p.save();
    p.translate(kMarkBox / 2, kMarkTop + kMarkBox / 2);
    p.scale(scale, scale);
    p.translate(-box.width() / 2, -box.height() / 2);
    QPainterPath mark = KestravineLogo::mark();
    mark.setFillRule(Qt::WindingFill);
    p.fillPath(mark, color);
    p.restore();
}

QImage render(const std::vector<Sensor>& active, bool showMark, bool dark, bool limited, bool isTemplate) {
    std::vector<QColor> dots;
    for (Sensor s : active) dots.push_back(sensorStyle(s).color);
    if (limited) dots.push_back(Theme::systemOrange().resolve(dark ? Appearance::dark : Appearance::light));

    const int w = StatusIcon::width(int(dots.size()), showMark);
    const QSize pixels(std::max(1, int(std::ceil(w * StatusIcon::kScale))), StatusIcon::kHeight * StatusIcon::kScale);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image; // no bitmap: an empty image, still cached
    image.setDevicePixelRatio(StatusIcon::kScale);
    image.fill(Qt::transparent);

    QPainter p(&image);
    if (!p.isActive()) return image;
    p.setRenderHint(QPainter::Antialiasing);
    qreal x = 0;
    if (showMark) {
        QColor ink(Qt::black);
        if (!isTemplate && dark) ink = Qt::white;
        else if (!isTemplate) ink.setAlphaF(0.85f);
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
    if (dots > 0) w = (showMark ? 18 : 0) + 6 * dots + 3 * (dots - 1);
    else w = showMark ? 14 : 0;
    return std::max(6, w);
}

StatusImage StatusIcon::image(const std::vector<Sensor>& active, bool showMark, bool dark, bool limited) {
    const bool isTemplate = active.empty() && !limited && showMark;
    if (isTemplate) dark = false; // a template follows the menu bar by itself
    CacheKey key{active, showMark, dark, limited};
    auto& images = cache();
    if (auto hit = images.constFind(key); hit != images.constEnd()) return hit.value();

    StatusImage made{render(active, showMark, dark, limited, isTemplate), isTemplate};
    if (std::size_t(images.size()) > kCacheLimit) images.clear();
    images.insert(std::move(key), made);
    return made;
}

std::size_t StatusIcon::cacheSize() { return std::size_t(cache().size()); }

} // namespace kv
