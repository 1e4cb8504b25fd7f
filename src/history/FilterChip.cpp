/*
 * Draws a selectable button as a rounded fill with an optional glyph and a label. The fixed size
 * policy holds the chip to sizeHint, and paintEvent places the parts with the same constants, so
 * the two must change together. A click by itself only runs the action; the selected look changes
 * through setSelected.
 */
#include "history/FilterChip.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/GlyphView.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace kv {

FilterChip::FilterChip(QString label, std::optional<Glyph> glyph, QColor iconColor, QColor selectedFill,
                       QColor selectedText, bool selected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), glyph_(glyph), iconColor_(std::move(iconColor)),
      selectedFill_(std::move(selectedFill)), selectedText_(std::move(selectedText)), selected_(selected) {
    setText(label_);
    setAccessibleName(label_);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::track(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty function is left unconnected, because calling one would throw
    // std::bad_function_call.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void FilterChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize FilterChip::sizeHint() const {
    // With a glyph and a label 40.3 wide this comes to 20 + 40.3 + 16 = 76.3, rounded up to 77 so
    // that the label keeps its full width.
    qreal width = 2 * kPadding + TextLine{label_, Theme::labelStrong(), {}}.width();
    if (glyph_) width += kGlyphSize + kSpacing;
    return QSize(int(std::ceil(width)), int(kHeight));
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.fillPath(continuousRoundedRect(bounds, kCornerRadius), selected_ ? selectedFill_ : Theme::tile());
    qreal x = kPadding;
    if (glyph_) {
        GlyphView{*glyph_, kGlyphSize}.paint(p, QRectF(x, (bounds.height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize),
                                             selected_ ? selectedText_ : iconColor_);
        x += kGlyphSize + kSpacing;
    }
    TextLine{label_, Theme::labelStrong(), selected_ ? selectedText_ : Theme::textPrimary()}.paint(
        p, QRectF(x, 0, bounds.width() - kPadding - x, bounds.height()));
    FocusRing::paint(p, this, rect(), kCornerRadius);
}

} // namespace kv
