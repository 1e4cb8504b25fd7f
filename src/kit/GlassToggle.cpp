/*
 * Draws the capsule switch and flips a bound value from mouse, keyboard and accessibility actions,
 * all of which end in toggle(). The value lives behind the binding; the widget keeps only the two
 * ends of the current slide, from_ and to_. While the animation runs, knobPosition() blends those
 * ends by its progress, and at rest it reads the binding, so the resting picture follows the bound
 * value. Knob place, track colours, edge and glow are all derived from that one position at paint
 * time. sync() adopts the bound value without a slide.
 */
#include "kit/GlassToggle.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/Motion.h"
#include "kit/ShapeShadow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

class ToggleAccessible final : public GlassControlAccessible {
public:
    // The casts to VellinToggle in this class rely on this constructor: it accepts no other kind
    // of widget.
    explicit ToggleAccessible(VellinToggle* toggle) : GlassControlAccessible(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = GlassControlAccessible::state();
        s.checkable = true;
        // Read from the toggle at each query, so there is no second copy of the state to keep in
        // step.
        s.checked = static_cast<VellinToggle*>(widget())->isOn();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + GlassControlAccessible::actionNames();
    }
    void doAction(const QString& name) override {
        // Press and toggle mean the same here; toggle() itself refuses when the switch is disabled
        // or has no setter.
        if (name == pressAction() || name == toggleAction()) static_cast<VellinToggle*>(widget())->toggle();
        else GlassControlAccessible::doAction(name);
    }
};

} // namespace

VellinToggle::VellinToggle(QString title, Binding<bool> isOn, QColor tint, QWidget* parent)
    : GlassControl(std::move(title), parent), isOn_(std::move(isOn)), tint_(tint) {
    // The parameter isOn hides the method and has been moved from by now, hence this->isOn(),
    // which reads the member.
    from_ = to_ = this->isOn() ? 1 : 0;
    animation_.onFrame = [this](double) { update(); };
}

// A binding without a getter counts as off.
bool VellinToggle::isOn() const { return isOn_.get && isOn_.get(); }

QSize VellinToggle::sizeHint() const {
    // 34 × 20 with 6 on each side gives 46 × 32.
    return QSizeF(kSwitchSize.width() + 2 * kGlowMargin, kSwitchSize.height() + 2 * kGlowMargin).toSize();
}

QRectF VellinToggle::switchRect() const { return QRectF(QPointF(kGlowMargin, kGlowMargin), kSwitchSize); }

qreal VellinToggle::knobPosition() const {
    if (!animation_.isRunning()) return isOn() ? 1 : 0;
    return from_ + (to_ - from_) * animation_.progress();
}

QRectF VellinToggle::knobRect() const {
    const QRectF s = switchRect();
    // The knob's free way: 34 - 2 * 3 - 14 = 14, so its left edge runs from 9 to 23 in the widget.
    // The position is not clamped here, which lets a spring overshoot show.
    const qreal travel = s.width() - 2 * kInset - kKnob;
    return QRectF(s.left() + kInset + travel * knobPosition(), s.top() + kInset, kKnob, kKnob);
}

QColor VellinToggle::trackFill(qreal position, bool hovered) const {
    const qreal t = std::clamp(position, qreal(0), qreal(1));
    return mixColors(withAlpha(Qt::white, hovered ? 0.16 : 0.11), withAlpha(tint_, hovered ? 0.96 : 0.88), t);
}

QColor VellinToggle::trackEdge(qreal position, bool hovered) {
    const qreal t = std::clamp(position, qreal(0), qreal(1));
    // The hover difference fades out as the knob moves on: halfway and not hovered the alpha is
    // 0.14 * 0.5 + 0.28 * 0.5 = 0.21, and fully on it is 0.28 either way.
    return withAlpha(Qt::white, (hovered ? 0.22 : 0.14) * (1 - t) + 0.28 * t);
}

qreal VellinToggle::knobOpacity(qreal position) { return 0.82 + 0.18 * std::clamp(position, qreal(0), qreal(1)); }

QAccessibleInterface* VellinToggle::makeAccessible() { return new ToggleAccessible(this); }

QString VellinToggle::accessibleValue() const { return isOn() ? QStringLiteral("On") : QStringLiteral("Off"); }

void VellinToggle::sync() {
    animation_.finish();
    from_ = to_ = isOn() ? 1 : 0;
    announceState();
    update();
}

void VellinToggle::toggle() {
    if (!isEnabled() || !isOn_.set) return;
    // Must be read before the setter runs: at rest the position comes from the binding and would
    // already be the new end. In mid-slide it keeps the knob from jumping when it turns back.
    const qreal from = knobPosition();
    isOn_.set(!isOn());
    from_ = from;
    // Asked of the binding again instead of assumed, so a setter that keeps the old value sends
    // the knob back to the old end.
    to_ = isOn() ? 1 : 0;
    if (reduceMotion()) animation_.finish();
    else animation_.start();
    announceState();
    update();
}

bool VellinToggle::onCapsule(QPointF pos) const {
    const QRectF r = switchRect();
    return continuousRoundedRect(r, r.height() / 2).contains(pos);
}

bool VellinToggle::hoverAt(QPointF pos) const { return isEnabled() && onCapsule(pos); }

void VellinToggle::mousePressEvent(QMouseEvent* event) {
    if (onCapsule(event->position())) event->accept();
    else event->ignore();
}

void VellinToggle::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release flips, and only on the capsule, so dragging off before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && onCapsule(event->position())) toggle();
    event->accept();
}

void VellinToggle::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        toggle();
        return;
    }
    GlassControl::keyPressEvent(event);
}

void VellinToggle::paintEvent(QPaintEvent*) {
    QPainter out(this);
    if (isEnabled()) {
        paintSwitch(out);
        const QRectF s = switchRect();
        FocusRing::paint(out, this, s, s.height() / 2);
        return;
    }
    // Disabled, the switch is faded as a whole: drawn into a layer, then laid down at 42 %.
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels and tagged with the ratio, so paintSwitch() can use the same logical
    // coordinates as on the widget. A new QImage holds undefined pixels, hence the clearing.
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        paintSwitch(lp);
    }
    out.setOpacity(kDisabledOpacity);
    out.drawImage(QPointF(0, 0), layer);
}

void VellinToggle::paintSwitch(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pos = knobPosition();
    // The glow needs a clamped value, since an overshoot would push its alpha past 0.32 or below
    // 0; the knob's place still uses the raw position.
    const qreal on = std::clamp(pos, qreal(0), qreal(1));
    const QRectF s = switchRect();
    const QPainterPath track = continuousRoundedRect(s, s.height() / 2);
    if (on > 0) ShapeShadow{withAlpha(tint_, 0.32 * on), 5, QPointF(0, 1)}.paint(p, track);
    p.fillPath(track, trackFill(pos, hovered()));
    // Half a pixel in, so that the 1-pixel pen lies wholly inside the capsule.
    const QRectF edge = s.adjusted(0.5, 0.5, -0.5, -0.5);
    p.strokePath(continuousRoundedRect(edge, edge.height() / 2), QPen(trackEdge(pos, hovered()), 1));

    QPainterPath knob;
    knob.addEllipse(knobRect());
    ShapeShadow{QColor(0, 0, 0, 77), 2, QPointF(0, 1)}.paint(p, knob);
    p.fillPath(knob, withAlpha(Qt::white, knobOpacity(pos)));
}

} // namespace kv
