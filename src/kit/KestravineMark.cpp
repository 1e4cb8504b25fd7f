/*
 * Paints the brand tile and decides when its light moves. A repeating timer only asks for
 * repaints; each paint reads the clock, markSweep() turns the time into a stretch of the route,
 * and trimmedPath() cuts that stretch from a route flattened once. refresh() starts or stops the
 * timer and runs on show, hide, and changes of the panel's visibility or of Reduce Motion.
 */
#include "kit/KestravineMark.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/KestravineLogo.h"
#include "kit/Motion.h"
#include "kit/PanelViewport.h"
#include "kit/Theme.h"
#include "platform/Clock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {
namespace {

// Both lists share one index, and the lengths never decrease, which the binary search in pointAt()
// depends on.
struct FlatRoute {
    QPolygonF points;
    std::vector<qreal> lengths; // running length up to each point
};

const FlatRoute& flatRoute() {
    static const FlatRoute route = [] {
        FlatRoute r;
        // Curves become short straight segments here, so that distance along the route can be
        // summed point by point.
        for (const QPolygonF& part : KestravineLogo::route().toSubpathPolygons()) r.points += part;
        qreal total = 0;
        for (int i = 0; i < r.points.size(); ++i) {
            if (i > 0) total += QLineF(r.points[i - 1], r.points[i]).length();
            r.lengths.push_back(total);
        }
        return r;
    }();
    return route;
}

// Finds the segment holding `length` and interpolates within it. With running lengths 0, 10, 30, a
// length of 15 lands in the last segment at (15 - 10) / 20 = 0.25. Lengths outside the route give
// its ends. The route must not be empty; trimmedPath() checks that first.
QPointF pointAt(const FlatRoute& r, qreal length) {
    const auto it = std::lower_bound(r.lengths.begin(), r.lengths.end(), length);
    if (it == r.lengths.begin()) return r.points.front();
    if (it == r.lengths.end()) return r.points.back();
    const int i = int(it - r.lengths.begin());
    const qreal span = r.lengths[i] - r.lengths[i - 1];
    const qreal f = span > 0 ? (length - r.lengths[i - 1]) / span : 0;
    return r.points[i - 1] + (r.points[i] - r.points[i - 1]) * f;
}

} // namespace

std::optional<std::pair<qreal, qreal>> markSweep(double t) {
    double phase = std::fmod(t, KestravineMark::kPeriod);
    // fmod keeps the sign of its input, so times before the reference date are shifted into the
    // period: -0.6 becomes 1.8.
    if (phase < 0) phase += KestravineMark::kPeriod;
    const double p = std::min(1.0, phase / KestravineMark::kSweep);
    // Smoothstep easing, stretched to 1.1 so that the tail, 0.1 behind the head, also reaches the
    // end of the route. At 0.935 s p is 0.5 and e is 0.55, which lights 0.45 to 0.55.
    const double e = (3 - 2 * p) * p * p * 1.1;
    // Reached once p is 1, that is from 1.87 s to the end of the 2.4 s period: the light rests for
    // 0.53 s.
    if (e >= 1.1) return std::nullopt;
    return std::pair<qreal, qreal>{std::max(0.0, e - 0.1), std::min(1.0, e)};
}

QPainterPath trimmedPath(qreal from, qreal to) {
    QPainterPath piece;
    const FlatRoute& r = flatRoute();
    if (r.points.size() < 2 || to <= from) return piece;
    const qreal total = r.lengths.back();
    const qreal a = std::clamp(from, qreal(0), qreal(1)) * total;
    const qreal b = std::clamp(to, qreal(0), qreal(1)) * total;
    piece.moveTo(pointAt(r, a));
    // The strict comparisons leave out route points that coincide with either cut, as those ends
    // are added separately.
    for (int i = 0; i < r.points.size(); ++i)
        if (r.lengths[i] > a && r.lengths[i] < b) piece.lineTo(r.points[i]);
    piece.lineTo(pointAt(r, b));
    return piece;
}

double KestravineMark::referenceSeconds(Date date) {
    constexpr double kReference = 978307200; // 2001-01-01T00:00:00Z in Unix seconds
    return std::chrono::duration<double>(date.time_since_epoch()).count() - kReference;
}

void KestravineMark::paint(QPainter& painter, const QRectF& tile, std::optional<double> t) {
    const qreal w = tile.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(tile, kCornerScale * w), Theme::brandViolet());
    const qreal inset = 0.17 * w;
    // The height is taken from the width too, so the tile is expected to be square. A width of 100
    // gives an inset of 17 and a box of 66.
    const QRectF box(tile.x() + inset, tile.y() + inset, w - 2 * inset, w - 2 * inset);
    const qreal s = std::min(box.width() / KestravineLogo::kSize.width(), box.height() / KestravineLogo::kSize.height());
    QTransform fit;
    // 40 and 39.5 are half of the logo's 80 × 79 space; they must change together with kSize.
    fit.translate(box.center().x() - 40 * s, box.center().y() - 39.5 * s);
    fit.scale(s, s);
    const QPainterPath mark = fit.map(KestravineLogo::mark());
    painter.fillPath(mark, Theme::vellin());

    const std::optional<std::pair<qreal, qreal>> lit = t ? markSweep(*t) : std::nullopt;
    // At the very start of a period both ends are 0, and there is nothing to draw yet.
    if (lit && lit->second > lit->first) {
        // The light stays inside the mark: stroked in a layer, then cut to the mark's fill, since a
        // clip path would leave its edge jagged.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Widened to whole units, so a tile at a fractional position is still covered.
        const QRect area = tile.toAlignedRect();
        QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            // Lets the layer be drawn in the painter's own coordinates although it begins at the
            // area's corner.
            lp.translate(-area.topLeft());
            lp.strokePath(fit.map(trimmedPath(lit->first, lit->second)),
                          QPen(QColor(255, 224, 173), 0.09 * w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.fillPath(mark, Qt::black);
        }
        painter.drawImage(area.topLeft(), layer);
    }
    painter.restore();
}

// Starts no timer itself; the first show event does that through refresh().
KestravineMark::KestravineMark(qreal size, PanelViewport* viewport, QWidget* parent)
    : QWidget(parent), size_(size), viewport_(viewport) {
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (viewport) connect(viewport, &PanelViewport::isVisibleChanged, this, [this] { refresh(); });
    connect(&MotionNotifier::instance(), &MotionNotifier::reduceMotionChanged, this, [this] { refresh(); });
}

// viewport_ clears itself when the viewport is destroyed, so a mark that outlives its panel, or
// never had one, counts as paused.
bool KestravineMark::isPaused() const { return reduceMotion() || !viewport_ || !viewport_->isVisible(); }

QSize KestravineMark::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void KestravineMark::refresh() {
    const bool animate = isVisible() && !isPaused();
    // The check for an active timer keeps repeated calls from restarting a running one.
    if (animate && !timer_.isActive()) {
        Scheduler* scheduler = animationPorts().scheduler;
        timer_.setScheduler(scheduler);
        timer_.reset(scheduler->every(seconds(kFrameInterval), [this] { update(); }, this));
    } else if (!animate) {
        timer_.cancel();
    }
    // Needed when stopping as well: the last frame may still show the light, and no further tick
    // would remove it.
    update();
}

void KestravineMark::showEvent(QShowEvent*) { refresh(); }
void KestravineMark::hideEvent(QHideEvent*) { refresh(); }

void KestravineMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    std::optional<double> t;
    // Taken from the clock and not counted in frames, so late or dropped ticks do not slow the
    // sweep.
    if (!isPaused()) t = referenceSeconds(animationPorts().clock->now());
    paint(p, QRectF(0, 0, size_, size_), t);
}

} // namespace kv
