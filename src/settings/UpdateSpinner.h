#pragma once
// The small busy indicator of the software-update strip: twelve spokes in a 24 × 24 frame, the bright
// one going round while the indicator is shown.
#include <QTimer>
#include <QWidget>

namespace kv {

class UpdateSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 24;
    static constexpr int kSpokes = 12;
    static constexpr qreal kDiameter = 16; // the platform's small size

    explicit UpdateSpinner(QWidget* parent = nullptr);

    // Which spoke is the bright one (0 at the top, clockwise).
    int phase() const { return phase_; }
    void setPhase(int phase);
    bool isSpinning() const { return timer_.isActive(); }

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int phase_ = 0;
    QTimer timer_;
};

} // namespace kv
