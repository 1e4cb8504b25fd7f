/*
 * Paints a rounded tile with a glyph centred on it, either as a widget or through the static
 * paint(), which the widget's own paintEvent also uses.
 */
#include "kit/IconChip.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/GlyphView.h"

#include <QPainter>

#include <cmath>

namespace kv {

IconChip::IconChip(Glyph glyph, QColor background, QColor foreground, qreal size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), background_(background), foreground_(foreground), size_(size) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize IconChip::sizeHint() const {
    // Rounded up so a fractional tile fits: 22.5 gives a 23-pixel widget, with the tile still 22.5
    // wide in its centre.
    const int side = int(std::ceil(size_));
    return {side, side};
}

void IconChip::paint(QPainter& painter, const QRectF& frame, Glyph glyph, const QColor& background,
                     const QColor& foreground, qreal size) {
    const QRectF tile(frame.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(continuousRoundedRect(tile, kCornerRadius), background);
    painter.restore();
    // A tile of 28 gets a glyph of 14, centred on the same point.
    GlyphView{glyph, size * kGlyphScale}.paint(painter, tile, foreground);
}

void IconChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), glyph_, background_, foreground_, size_);
}

} // namespace kv
