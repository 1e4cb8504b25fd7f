#include "shell/SquareStatusIcon.h"

#include "kit/KestravineLogo.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kv {

QRectF SquareStatusIcon::badgeRect(int side, bool showMark, int colours) {
    if (!showMark) {
        const qreal d = side * kBadgeAlone;
        return {(side - d) / 2, (side - d) / 2, d, d};
    }
    const qreal d = side * std::min(kBadgeLargest, kBadge + kBadgeGrowth * std::max(0, colours - 1));
    return {side - d, side - d, d, d};
}

QImage SquareStatusIcon::render(int side, bool showMark, const QColor& ink, const std::vector<QColor>& dots) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (!p.isActive()) return image;
    p.setRenderHint(QPainter::Antialiasing);
    if (showMark) KestravineLogo::fillMark(p, QRectF(0, 0, side, side), ink);
    if (dots.empty()) return image;

    const QRectF badge = badgeRect(side, showMark, int(dots.size()));
    p.setPen(Qt::NoPen);
    if (showMark) {
        // A clear ring around the badge parts it from the mark below.
        const qreal gap = std::max(1.0, side / 16.0);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        p.drawEllipse(badge.adjusted(-gap, -gap, gap, gap));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (dots.size() == 1) {
        p.setBrush(dots.front());
        p.drawEllipse(badge);
        return image;
    }
    // Equal slices, the first one starting at twelve o'clock, going clockwise (Qt's angles run
    // counter-clockwise in sixteenths of a degree).
    // The whole badge in the first colour first, so that no seam shows between antialiased slices.
    p.setBrush(dots.front());
    p.drawEllipse(badge);
    const int span = 360 * 16 / int(dots.size());
    for (std::size_t i = 1; i < dots.size(); ++i) {
        p.setBrush(dots[i]);
        p.drawPie(badge, 90 * 16 - int(i) * span, -span);
    }
    return image;
}

} // namespace kv
