#pragma once
// Named platform symbols (the names the views use, such as "magnifyingglass") drawn with the
// Material Icons font. One table maps each name to a Material glyph.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>

class QPainter;

namespace kv {

class Symbol {
public:
    Symbol() = delete;

    struct Entry {
        const char* name;     // the symbol name the views use
        const char* material; // the Material Icons ligature name
        char16_t codePoint;   // the Material Icons code point
    };

    static std::span<const Entry> table();
    static const Entry* find(QStringView name);

    // The symbol font for a symbol drawn beside text of `pointSize` (logical pixels). Material
    // glyphs sit inside a margin of their em square, so the em is a little larger than the text.
    static QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal);
    // The side of the square a symbol of that size takes.
    static qreal side(qreal pointSize);
    // Draws the named symbol centred in `frame`; an unknown name draws nothing and returns false.
    static bool paint(QPainter& painter, QStringView name, const QRectF& frame, qreal pointSize,
                      const QColor& color, QFont::Weight weight = QFont::Normal);

    // The family name of the loaded symbol font ("Material Icons").
    static QString family();
    static constexpr const char* kFontFile =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    static constexpr qreal kEmScale = 1.25;
};

} // namespace kv
