#pragma once
// The capsule switch of the glass panels, 34 × 20 with a 14-pixel knob 3 from the edge. A click
// flips the bound value when enabled; the knob slides on a spring (or jumps under Reduce Motion) and
// the colours cross-fade. No pressed look. The widget keeps a margin around the switch for its glow.
// Holds `VellinToggle` and `ZfToggle`, the same switch under the footer's name.
#include "core/Binding.h"
#include "kit/GlassControl.h"
#include "kit/Spring.h"

#include <QColor>

namespace kv {

class VellinToggle : public GlassControl {
    Q_OBJECT
public:
    static constexpr QSizeF kSwitchSize{34, 20};
    static constexpr qreal kKnob = 14;
    static constexpr qreal kInset = 3;
    static constexpr qreal kGlowMargin = 6;
    static constexpr qreal kDisabledOpacity = 0.42;
    static constexpr Spring kSpring{0.24, 0.78};

    VellinToggle(QString title, Binding<bool> isOn, QColor tint, QWidget* parent = nullptr);

    bool isOn() const;
    // Where the switch lies in the widget.
    QRectF switchRect() const;
    // Whether `pos` (widget coordinates) lies on the capsule: only there does a click flip the switch
    // and the pointer give the hover look; the margin kept for the glow takes neither.
    bool onCapsule(QPointF pos) const;
    // The knob's position: 0 at the leading end, 1 at the trailing end; beyond while the spring overshoots.
    qreal knobPosition() const;
    QRectF knobRect() const;
    bool isAnimating() const { return animation_.isRunning(); }

    // Colours at a knob position (clamped to 0...1) and hover.
    QColor trackFill(qreal position, bool hovered) const;
    static QColor trackEdge(qreal position, bool hovered);
    static qreal knobOpacity(qreal position);

    QString accessibleValue() const override;
    // A check box to assistive technology (what screen readers speak as a switch or toggle), checked
    // while on; its press and toggle actions flip it as a click does.
    QAccessibleInterface* makeAccessible() override;
    QSize sizeHint() const override;
    void sync() override;
    // Flips the bound value as a click on the capsule does (nothing when disabled).
    void toggle();

protected:
    bool hoverAt(QPointF pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintSwitch(QPainter& painter) const;

    Binding<bool> isOn_;
    QColor tint_;
    SpringAnimation animation_{kSpring};
    qreal from_ = 0, to_ = 0;
};

// The same switch under the footer's shorter name.
class ZfToggle : public VellinToggle {
    Q_OBJECT
public:
    using VellinToggle::VellinToggle;
};

} // namespace kv
