/*
 * Maps a bound number to a knob position and back, draws it, and takes changes from mouse,
 * keyboard and assistive technology. The value lives in the binding, not in the widget, so each
 * paint reads it again. setValue() checks and clamps keyboard and assistive input, dragTo() turns
 * a pointer position into a value, and both end in store(), which writes, announces and repaints.
 * The header's height places the track, and the track places the knob, so painting, hover and
 * hit-testing share one geometry.
 */
#include "kit/GlassSlider.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/ShapeShadow.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

QFont pillFont() { return Theme::monospaced(Theme::systemFont(GlassSlider::kPillFontSize, QFont::DemiBold)); }

QString rounded(double value) { return QString::number(std::lround(value)); }

class SliderAccessible final : public GlassControlAccessible, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(GlassSlider* slider) : GlassControlAccessible(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Converted to the value base first, since the caller casts the void pointer straight back
        // to that type.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return GlassControlAccessible::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->upper(); }
    QVariant minimumValue() const override { return slider()->lower(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

private:
    GlassSlider* slider() const { return static_cast<GlassSlider*>(widget()); }
};

} // namespace

QAccessibleInterface* GlassSlider::makeAccessible() { return new SliderAccessible(this); }

GlassSlider::GlassSlider(QString title, Binding<double> value, double lower, double upper, QWidget* parent)
    : GlassControl(std::move(title), parent), value_(std::move(value)), lower_(lower), upper_(upper) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double GlassSlider::value() const { return value_.get ? value_.get() : lower_; }

QString GlassSlider::valueText(double value) { return rounded(value) + QStringLiteral("%"); }

QString GlassSlider::accessibleValue() const { return rounded(value()) + QStringLiteral(" percent"); }

double GlassSlider::fraction(double value, double lower, double upper) {
    // Written as a negation so that a NaN bound is caught too, along with an empty or reversed
    // range.
    if (!(upper > lower)) return 0;
    const double f = (value - lower) / (upper - lower);
    // A NaN would pass through the clamp, so it counts as 0, as does an infinite result. The value
    // 45 in 20 to 120 gives 0.25.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

// The knob's centre travels from half a knob inside one end to half a knob inside the other. With
// width 200 and knob 16, 184 are usable, so x 100 gives (100 − 8) / 184 = 0.5, and anything up to
// x 8 gives the lower bound.
double GlassSlider::valueAt(qreal x, qreal width, qreal knob, double lower, double upper) {
    // Kept at 1 or more, so a track no wider than the knob cannot cause a division by zero.
    const qreal usable = std::max(qreal(1), std::max(qreal(1), width) - knob);
    const double t = std::clamp((x - knob / 2) / usable, 0.0, 1.0);
    // The ends give the bounds exactly.
    if (t <= 0) return lower;
    if (t >= 1) return upper;
    return lower + (upper - lower) * t;
}

qreal GlassSlider::knobDiameter() const { return dragging_ ? kKnobDragging : hovered() ? kKnobHovered : kKnob; }

qreal GlassSlider::headerHeight() const {
    const qreal pill = TextLine{valueText(value()), pillFont(), {}}.height() + 2 * kPillPadV;
    return std::max(TextLine{title(), Theme::labelStrong(), {}}.height(), pill);
}

QRectF GlassSlider::trackRect() const { return QRectF(0, headerHeight() + kHeaderSpacing, width(), kTrackHeight); }

QRectF GlassSlider::knobRect() const {
    const QRectF track = trackRect();
    const qreal k = knobDiameter();
    // The same usable width as in valueAt(), so during a drag the knob's centre follows the
    // pointer.
    const qreal usable = std::max(qreal(1), std::max(qreal(1), track.width()) - k);
    const qreal x = fraction(value(), lower_, upper_) * usable;
    return QRectF(track.left() + x, track.center().y() - k / 2, k, k);
}

QSize GlassSlider::sizeHint() const {
    const qreal title = TextLine{this->title(), Theme::labelStrong(), {}}.width();
    // Measured with the upper bound's text, so the width hint does not change with the value.
    const qreal pill = TextLine{valueText(upper_), pillFont(), {}}.width() + 2 * kPillPadH;
    return QSizeF(std::max(qreal(200), title + 16 + pill), headerHeight() + kHeaderSpacing + kTrackHeight).toSize();
}

QSize GlassSlider::minimumSizeHint() const { return QSize(80, sizeHint().height()); }

bool GlassSlider::hoverAt(QPointF pos) const { return trackRect().contains(pos); }

void GlassSlider::store(double value) {
    value_.set(value);
    if (QAccessible::isActive()) {
        // Reads the value back, so the event carries what the binding now holds rather than what
        // was asked for.
        QAccessibleValueChangeEvent event(this, this->value());
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void GlassSlider::setValue(double value) {
    // std::clamp needs ordered bounds and lets NaN through, so both cases are turned away before
    // store().
    if (!isEnabled() || !value_.set || !(upper_ >= lower_) || std::isnan(value)) return;
    store(std::clamp(value, lower_, upper_));
}

void GlassSlider::dragTo(qreal x) {
    if (!value_.set) return;
    // Set before knobDiameter() is read, so that the first press is already mapped with the
    // dragging knob of 16.
    dragging_ = true;
    const QRectF track = trackRect();
    store(valueAt(x - track.left(), track.width(), knobDiameter(), lower_, upper_));
}

void GlassSlider::keyPressEvent(QKeyEvent* event) {
    // setValue() clamps, so a step past a bound lands on it: in 0 to 100, Page Up at 95 asks for
    // 105 and stores 100.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: setValue(value() - step()); break;
    case Qt::Key_Right:
    case Qt::Key_Up: setValue(value() + step()); break;
    case Qt::Key_PageDown: setValue(value() - 10 * step()); break;
    case Qt::Key_PageUp: setValue(value() + 10 * step()); break;
    case Qt::Key_Home: setValue(lower_); break;
    case Qt::Key_End: setValue(upper_); break;
    default: GlassControl::keyPressEvent(event); return;
    }
    event->accept();
}

void GlassSlider::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton && trackRect().contains(event->position())) {
        dragTo(event->position().x());
        event->accept();
        return;
    }
    GlassControl::mousePressEvent(event);
}

void GlassSlider::mouseMoveEvent(QMouseEvent* event) {
    // No track check here: a drag goes on outside the track, and valueAt() clamps the position.
    if (dragging_) dragTo(event->position().x());
    GlassControl::mouseMoveEvent(event);
}

void GlassSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_) {
        // The value was stored by the last press or move; the release only ends the dragging look.
        dragging_ = false;
        update();
    }
    GlassControl::mouseReleaseEvent(event);
}

void GlassSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal header = headerHeight();

    // Header: the title, then the value pill at the trailing edge.
    const TextLine pillText{valueText(value()), pillFont(), dragging_ ? Theme::vellin() : Theme::textSecondary()};
    const QSizeF pill(pillText.width() + 2 * kPillPadH, pillText.height() + 2 * kPillPadV);
    const QRectF pillRect(width() - pill.width(), (header - pill.height()) / 2, pill.width(), pill.height());
    p.fillPath(continuousRoundedRect(pillRect, pillRect.height() / 2), QColor(255, 255, 255, 18)); // white at 0.07
    pillText.paint(p, pillRect, Qt::AlignHCenter);
    TextLine{title(), Theme::labelStrong(), Theme::textPrimary()}.paint(
        p, QRectF(0, 0, std::max(qreal(0), pillRect.left() - 8), header));

    // Track: rail, gradient fill up to the knob's centre, knob.
    const QRectF track = trackRect();
    const QRectF knob = knobRect();
    const QRectF rail(track.left(), track.center().y() - kRailHeight / 2, track.width(), kRailHeight);
    p.fillPath(continuousRoundedRect(rail, kRailHeight / 2), QColor(255, 255, 255, 28)); // white at 0.11
    const QRectF fill(rail.left(), rail.top(), std::max(kMinFill, knob.center().x() - track.left()), kRailHeight);
    // The gradient spans the fill and not the rail, so its end colour meets the knob at any value.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, Theme::brandViolet());
    gradient.setColorAt(1, Theme::vellin());
    p.fillPath(continuousRoundedRect(fill, kRailHeight / 2), gradient);
    QPainterPath circle;
    circle.addEllipse(knob);
    QColor glow = Theme::vellin();
    glow.setAlphaF(0.55f);
    const ShapeShadow shadow = dragging_ ? ShapeShadow{glow, 5, QPointF(0, 1)}
                                         : ShapeShadow{QColor(0, 0, 0, 89), 2, QPointF(0, 1)}; // black at 0.35
    shadow.paint(p, circle);
    p.fillPath(circle, Qt::white);
    FocusRing::paintEllipse(p, this, knob);
}

} // namespace kv
