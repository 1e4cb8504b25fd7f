/*
 * Sizes and paints a pill around a single symbol: the base class gets an empty label, and the
 * symbol's square side sets both the size hint, through the button style, and the frame it is
 * painted in.
 */
#include "settings/SymbolPillButton.h"

#include "kit/Symbol.h"
#include "settings/SettingsSurface.h"

#include <QPainter>

#include <cmath>

namespace kv {

SymbolPillButton::SymbolPillButton(QString symbol, qreal pointSize, QFont::Weight weight,
                                   SettingsPillButtonStyle style, QWidget* parent)
    : SettingsPillButton(ZfButtonLabel{}, style, parent), symbol_(std::move(symbol)), pointSize_(pointSize),
      weight_(weight) {}

QSize SymbolPillButton::sizeHint() const {
    const qreal side = Symbol::side(pointSize_);
    const QSizeF s = buttonStyle().sizeFor({side, side});
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void SymbolPillButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    const SettingsPillButtonStyle::Look look = buttonStyle().look(hovered(), isDown());
    paintCapsule(painter, bounds, look.fill, look.border);
    const qreal side = Symbol::side(pointSize_);
    // Centred on both axes: a side of 14 in bounds 30 wide leaves 8 at either side.
    const QRectF frame(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    Symbol::paint(painter, symbol_, frame, pointSize_, look.text, weight_);
}

} // namespace kv
