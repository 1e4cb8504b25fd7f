#pragma once
// The application's own fifteen icons, drawn as filled vector paths in a 24 × 24 unit box
// (origin top left, y down) in whatever colour the view draws with.
#include <QPainterPath>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace kv {

enum class Glyph { mic, camera, location, screen, setting, quit, history, stop, moon, shield, lid, keyboard, pointer, plug, usb };

inline constexpr std::array<Glyph, 15> kAllGlyphs{
    Glyph::mic,  Glyph::camera, Glyph::location, Glyph::screen,   Glyph::setting,
    Glyph::quit, Glyph::history, Glyph::stop,    Glyph::moon,     Glyph::shield,
    Glyph::lid,  Glyph::keyboard, Glyph::pointer, Glyph::plug,    Glyph::usb};

inline constexpr qreal kGlyphBox = 24;

// One part of an icon's artwork as path data, with its fill rule.
struct GlyphSvgPart {
    const char* d;
    bool evenOdd;
};

// One part parsed, ready to scale and fill.
struct GlyphPart {
    QPainterPath path;
    bool evenOdd = false;
};

QString toString(Glyph g);
// The case whose name equals the text exactly (case-sensitive); any other text gives none.
std::optional<Glyph> glyphFromString(const QString& s);

// The constant artwork of a glyph, in drawing order (the first part at the back).
std::span<const GlyphSvgPart> glyphSvg(Glyph g);
// The parsed parts, ordered like glyphSvg; parsed once per process and cached.
const std::vector<GlyphPart>& glyphParts(Glyph g);

} // namespace kv
