#pragma once
// The content of a toned button: an icon (one of the application's glyphs, else a named symbol,
// else none) and a one-line title, 6 apart and centred vertically.
#include "kit/Glyph.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace kv {

struct ZfButtonLabel {
    QString title;
    std::optional<Glyph> glyph;
    std::optional<QString> symbol;

    static constexpr qreal kSpacing = 6;
    static constexpr qreal kGlyphSize = 12;
    static constexpr qreal kSymbolPointSize = 11;

    enum class Icon { none, glyph, symbol };
    Icon icon() const; // a glyph wins over a symbol

    QSizeF sizeHint(const QFont& font) const;
    // Draws the label centred in `rect`; a title wider than the room left is elided, never wrapped.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color) const;
};

} // namespace kv
