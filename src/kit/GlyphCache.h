#pragma once
// Parsed icon artwork, filled lazily one glyph at a time. Entries are never removed or replaced,
// so a reference handed out stays valid. Main thread only.
#include "kit/Glyph.h"

#include <optional>
#include <vector>

namespace kv {

class GlyphCache {
public:
    GlyphCache() = delete;
    static const std::vector<GlyphPart>& parts(Glyph g);

private:
    static std::array<std::optional<std::vector<GlyphPart>>, kAllGlyphs.size()>& paths();
};

} // namespace kv
