#pragma once
// The floating glass capsule that holds a panel's buttons in the 74-pixel band below the panel glass:
// 12 above, the 38-pixel capsule, 24 below. The capsule is as wide as its buttons; the widget keeps a
// margin beside it so the capsule's shadow is not cut off at its sides.
// Holds `NotchDockBar` and `DockGlassBackground`, the capsule's backdrop.
#include <QColor>
#include <QRectF>
#include <QWidget>

class QHBoxLayout;
class QPainter;

namespace kv {

// The capsule's backdrop: a flat fill standing in for the desktop's thin blur, and a dark layer whose
// strength follows the panel's frost (0...100, clamped).
struct DockGlassBackground {
    double frost = 70;

    static QColor materialFill();
    QColor darkLayer() const;
    void paint(QPainter& painter, const QRectF& capsule) const;
};

class NotchDockBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBandHeight = 74;
    static constexpr qreal kTop = 12;
    static constexpr qreal kHeight = 38;
    static constexpr qreal kBottom = 24;
    static constexpr qreal kSpacing = 8;
    static constexpr int kShadowMargin = 22; // room for the shadow's blur beside the capsule

    NotchDockBar(double frost, qreal leadingPadding, qreal trailingPadding, QWidget* parent = nullptr);

    // Adds a button (or any view) at the end of the row.
    void addWidget(QWidget* widget);
    double frost() const { return background_.frost; }
    void setFrost(double frost);
    // Where the capsule lies in the widget.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockGlassBackground background_;
    QHBoxLayout* row_;
};

} // namespace kv
