#pragma once
// The small indeterminate progress indicator: twelve spokes in a circle 16 points across, the bright
// one turning a step every twelfth of a second while the indicator is shown and Reduce Motion is off.
// The frame around it is the caller's choice (16 by default, 24 in the update strip).
#include "platform/Scheduler.h"

#include <QColor>
#include <QWidget>

namespace kv {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpokes = 12;
    static constexpr qreal kDiameter = 16;

    explicit BusyIndicator(int side = 16, QWidget* parent = nullptr);

    // Spokes are drawn in this colour (`Theme::textSecondary` until set), fading behind the bright one.
    void setColor(const QColor& color);
    // Which spoke is the bright one (0 at the top, clockwise).
    int phase() const { return phase_; }
    void setPhase(int phase);
    bool isSpinning() const { return timer_.isActive(); }

    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int phase_ = 0;
    QColor color_;
    ScopedTimer timer_;
};

} // namespace kv
