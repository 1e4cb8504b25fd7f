#pragma once
// A labelled slider: the title and a percentage pill above a 20-pixel track with a gradient fill and
// a white knob. A press anywhere on the track jumps there and drags; the value is continuous. From
// the keyboard, the arrow keys move it by a hundredth of the range, Page Up and Page Down by a tenth,
// Home and End to the bounds.
#include "core/Binding.h"
#include "kit/GlassControl.h"

namespace kv {

class GlassSlider : public GlassControl {
    Q_OBJECT
public:
    static constexpr qreal kTrackHeight = 20;
    static constexpr qreal kHeaderSpacing = 7;
    static constexpr qreal kRailHeight = 5;
    static constexpr qreal kMinFill = 6;
    static constexpr qreal kKnob = 14, kKnobHovered = 15, kKnobDragging = 16;
    static constexpr qreal kPillPadH = 7, kPillPadV = 2;
    static constexpr qreal kPillFontSize = 11;

    GlassSlider(QString title, Binding<double> value, double lower, double upper, QWidget* parent = nullptr);

    double value() const;
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    // What one arrow key press moves the value by.
    double step() const { return (upper_ - lower_) / 100; }
    // Sets the bound value, clamped into the range (when enabled).
    void setValue(double value);
    bool dragging() const { return dragging_; }
    qreal knobDiameter() const;
    // The track area in the widget.
    QRectF trackRect() const;
    QRectF knobRect() const;

    // "70%": the value rounded half away from zero.
    static QString valueText(double value);
    // The fraction of the range `value` lies at, clamped to 0...1; 0 for an empty range.
    static double fraction(double value, double lower, double upper);
    // The value a pointer at `x` (track coordinates) gives on a track `width` wide with a knob of `knob`.
    static double valueAt(qreal x, qreal width, qreal knob, double lower, double upper);

    QString accessibleValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    // Also reports the value, range and step, and takes a value to set.
    QAccessibleInterface* makeAccessible() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hoverAt(QPointF pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal headerHeight() const;
    void dragTo(qreal x);
    void store(double value);

    Binding<double> value_;
    double lower_, upper_;
    bool dragging_ = false;
};

} // namespace kv
