/*
 * Draws one line of text after an optional symbol. The symbol's size and the gap make up a lead
 * that the size hints, the elision and the painting all share, so what is measured matches what is
 * drawn. Setters that change the width also tell the layout.
 */
#include "shell/LineLabel.h"

#include "kit/Symbol.h"
#include "kit/TextLine.h"

#include <QPainter>

#include <cmath>

namespace kv {

LineLabel::LineLabel(QString text, QFont font, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void LineLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void LineLabel::setColor(const QColor& color) {
    // A colour doesn't affect the size, so a repaint is enough.
    color_ = color;
    update();
}

void LineLabel::setSymbol(std::optional<QString> name) {
    symbol_ = std::move(name);
    updateGeometry();
    update();
}

qreal LineLabel::lead() const {
    if (!symbol_) return 0;
    // The font must be sized in pixels, as pixelSize() is -1 for one set in points. Without text
    // there is no gap after the symbol.
    return Symbol::side(font_.pixelSize()) + (text_.isEmpty() ? 0 : kSymbolSpacing);
}

QString LineLabel::shownText() const { return TextLine{text_, font_, color_}.elided(std::max(0.0, width() - lead())); }

QSize LineLabel::sizeHint() const {
    const TextLine line{text_, font_, color_};
    const qreal side = symbol_ ? Symbol::side(font_.pixelSize()) : 0;
    // Rounded up, since a width of 40.2 cut to 40 would elide text that was given its full hint.
    return {int(std::ceil(lead() + line.width())), int(std::ceil(std::max(side, line.height())))};
}

// The text may shrink away entirely, but the symbol and its gap keep their room.
QSize LineLabel::minimumSizeHint() const { return {int(std::ceil(lead())), sizeHint().height()}; }

void LineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (symbol_) {
        const qreal side = Symbol::side(font_.pixelSize());
        Symbol::paint(p, *symbol_, QRectF(0, (height() - side) / 2, side, side), font_.pixelSize(), color_);
    }
    TextLine{text_, font_, color_}.paint(p, QRectF(lead(), 0, std::max(0.0, width() - lead()), height()));
}

} // namespace kv
