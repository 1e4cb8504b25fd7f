/*
 * Measures and draws an icon and title as one centred group. icon() decides which icon counts, and
 * both sizeHint() and paint() take its side from iconSide(), so the measured width matches the
 * drawn one. When room is short the title gives way and the icon keeps its size.
 */
#include "kit/ZfButtonLabel.h"

#include "kit/GlyphView.h"
#include "kit/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kv {
namespace {

qreal iconSide(ZfButtonLabel::Icon icon) {
    switch (icon) {
    case ZfButtonLabel::Icon::glyph: return ZfButtonLabel::kGlyphSize;
    // The same rounding as when the symbol is drawn: 11 * 1.25 becomes 14.
    case ZfButtonLabel::Icon::symbol: return Symbol::side(ZfButtonLabel::kSymbolPointSize);
    case ZfButtonLabel::Icon::none: break;
    }
    return 0;
}

} // namespace

ZfButtonLabel::Icon ZfButtonLabel::icon() const {
    if (glyph) return Icon::glyph;
    if (symbol) return Icon::symbol;
    return Icon::none;
}

QSizeF ZfButtonLabel::sizeHint(const QFont& font) const {
    const QFontMetricsF fm(font);
    const qreal side = iconSide(icon());
    const qreal text = std::ceil(fm.horizontalAdvance(title));
    // The spacing counts even for an empty title, so a glyph alone measures 12 + 6 = 18.
    const qreal width = side > 0 ? side + kSpacing + text : text;
    return {width, std::max(side, std::ceil(fm.height()))};
}

void ZfButtonLabel::paint(QPainter& painter, const QRectF& rect, const QFont& font,
                          const QColor& color) const {
    const QFontMetricsF fm(font);
    const Icon kind = icon();
    const qreal side = iconSide(kind);
    const qreal lead = side > 0 ? side + kSpacing : 0;
    const qreal room = std::max<qreal>(0, rect.width() - lead);
    const QString shown = fm.elidedText(title, Qt::ElideRight, room);
    const qreal width = lead + fm.horizontalAdvance(shown);
    // Centres by the width of the elided text. In 100 px, a glyph and a 40 px title take 58, so
    // the icon starts 21 px in; content wider than the rectangle starts at its left edge.
    const qreal x = rect.left() + std::max<qreal>(0, (rect.width() - width) / 2);

    painter.save();
    if (kind != Icon::none) {
        const QRectF iconFrame(x, rect.center().y() - side / 2, side, side);
        // icon() returned this kind only because the matching optional is set, so the dereferences
        // below hold.
        if (kind == Icon::glyph)
            GlyphView{*glyph, kGlyphSize}.paint(painter, iconFrame, color);
        else
            Symbol::paint(painter, *symbol, iconFrame, kSymbolPointSize, color, QFont::DemiBold);
    }
    painter.setFont(font);
    painter.setPen(color);
    // The box is `room` wide rather than as wide as the text, so rounding in the metrics cannot
    // clip the last character; left alignment keeps the text beside the icon.
    painter.drawText(QRectF(x + lead, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    painter.restore();
}

} // namespace kv
