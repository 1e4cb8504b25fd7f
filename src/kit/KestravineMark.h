#pragma once
// The animated brand mark of the panel headers: the mark in vellin on a violet rounded tile, with a
// light piece a tenth of the route long sweeping along the channel every 2.4 seconds. It animates at
// 24 frames a second only while it and its panel are visible and Reduce Motion is off; otherwise it
// is drawn still and no timer runs.
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

namespace kv {

class PanelViewport;

// The piece of the route lit at `t` seconds since 2001-01-01 00:00:00 UTC, as fractions of the route's
// length, or none in the still part of the period.
std::optional<std::pair<qreal, qreal>> markSweep(double t);
// The piece of the brand route from fraction `from` to `to` of its length, in the logo's own units;
// the route is flattened once.
QPainterPath trimmedPath(qreal from, qreal to);

class KestravineMark : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFrameInterval = 1.0 / 24;
    static constexpr double kPeriod = 2.4;
    static constexpr double kSweep = 1.87;
    static constexpr qreal kCornerScale = 0.27;

    KestravineMark(qreal size, PanelViewport* viewport, QWidget* parent = nullptr);

    bool isPaused() const;
    bool isAnimating() const { return timer_.isActive(); }

    // Draws the tile and mark into `tile`; with a time, the lit piece for it.
    static void paint(QPainter& painter, const QRectF& tile, std::optional<double> t);
    // Seconds since 2001-01-01 00:00:00 UTC.
    static double referenceSeconds(Date date);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    qreal size_;
    QPointer<PanelViewport> viewport_;
    ScopedTimer timer_;
};

} // namespace kv
