/*
 * Draws and measures capsule buttons from a small style value. The style works out colours,
 * padding and size without knowing any widget; the button supplies its label and its hover and
 * press state, and rounds sizes up to whole pixels. Painting insets the label by the same padding
 * that sizeFor() adds.
 */
#include "settings/SettingsPillButton.h"

#include "kit/ColorMath.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

// A danger pill that is not hovered falls through to the neutral colours, even when pressed. In
// those, pressed wins over hovered for the fill, while the border follows hover alone.
SettingsPillButtonStyle::Look SettingsPillButtonStyle::look(bool hovered, bool pressed) const {
    if (tone == Tone::danger && hovered)
        return {lightRed(), withAlpha(Theme::danger(), pressed ? 0.28 : 0.18), withAlpha(Theme::danger(), 0.45)};
    const qreal fill = pressed ? 0.18 : hovered ? 0.13 : 0.07;
    return {Theme::textPrimary(), withAlpha(Qt::white, fill), withAlpha(Qt::white, hovered ? 0.22 : 0.12)};
}

QFont SettingsPillButtonStyle::font() { return Theme::systemFont(11, QFont::DemiBold); }

QColor SettingsPillButtonStyle::lightRed() { return QColor(255, 123, 115); }

// Content of 50 by 14 gives 70 by 26, or 64 by 26 when compact; only content taller than 26 raises
// the height.
QSizeF SettingsPillButtonStyle::sizeFor(QSizeF content) const {
    return {content.width() + 2 * horizontalPadding(), std::max(kMinHeight, content.height())};
}

void SettingsPillButtonStyle::paint(QPainter& painter, const QRectF& bounds, const ZfButtonLabel& label, bool hovered,
                                    bool pressed) const {
    const Look l = look(hovered, pressed);
    paintCapsule(painter, bounds, l.fill, l.border);
    const qreal pad = horizontalPadding();
    label.paint(painter, bounds.adjusted(pad, 0, -pad, 0), font(), l.text);
}

SettingsPillButton::SettingsPillButton(ZfButtonLabel label, SettingsPillButtonStyle style, QWidget* parent)
    : HoverButton(std::move(label), parent), style_(style) {
    setFont(SettingsPillButtonStyle::font());
    // Maximum lets the pill shrink but not grow past its hint; Expanding lets it fill the row.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize SettingsPillButton::sizeHint() const {
    const QSizeF s = style_.sizeFor(label().sizeHint(SettingsPillButtonStyle::font()));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QSize SettingsPillButton::minimumSizeHint() const {
    // Works on a copy without the title, so the narrowest pill still fits the symbol and its
    // padding, and the button's own label is unchanged.
    ZfButtonLabel iconOnly = label();
    iconOnly.title = QString();
    const QSizeF s = style_.sizeFor(iconOnly.sizeHint(SettingsPillButtonStyle::font()));
    return {int(std::ceil(s.width())), sizeHint().height()};
}

void SettingsPillButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    style_.paint(painter, bounds, label(), hovered(), isDown());
}

} // namespace kv
