/*
 * Paints a decorative tile in one pass: the background path first, then the symbol over it in the
 * same square. The shape is set once at construction, so a colour change needs a repaint but no
 * new layout.
 */
#include "settings/SymbolTile.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/Symbol.h"

#include <QPainter>

#include <cmath>

namespace kv {

SymbolTile::SymbolTile(QString symbol, Shape shape, QColor foreground, QColor background, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), shape_(shape), foreground_(foreground), background_(background) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolTile::setColors(QColor foreground, QColor background) {
    if (foreground == foreground_ && background == background_) return;
    foreground_ = foreground;
    background_ = background;
    update();
}

QSize SymbolTile::sizeHint() const {
    // Rounded up so that a fractional side is not cut off: 25.5 asks for 26, while the square is
    // still painted 25.5 wide from the top left.
    const int side = int(std::ceil(shape_.side));
    return {side, side};
}

void SymbolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(QPointF(0, 0), QSizeF(shape_.side, shape_.side));
    p.fillPath(continuousRoundedRect(square, shape_.radius), background_);
    Symbol::paint(p, symbol_, square, shape_.symbolSize, foreground_, shape_.weight);
}

} // namespace kv
