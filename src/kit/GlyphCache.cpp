/*
 * Parses each glyph's path data on first request and keeps the result for the life of the process.
 */
#include "kit/GlyphCache.h"

#include "kit/SVGPath.h"

namespace kv {

std::array<std::optional<std::vector<GlyphPart>>, kAllGlyphs.size()>& GlyphCache::paths() {
    static std::array<std::optional<std::vector<GlyphPart>>, kAllGlyphs.size()> cache;
    return cache;
}

const std::vector<GlyphPart>& GlyphCache::parts(Glyph g) {
    auto& slot = paths()[std::size_t(g)];
    // The enum value is the index, so the enum and kAllGlyphs must stay equally long.
    if (!slot) {
        std::vector<GlyphPart> parsed;
        for (const GlyphSvgPart& part : glyphSvg(g))
            parsed.push_back({SVGPath::parse(QString::fromLatin1(part.d)), part.evenOdd});
        slot = std::move(parsed);
    }
    return *slot;
}

} // namespace kv
