#include "records/CodePointOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {

namespace {

QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// Orders UTF-16 units so that the result follows code points: surrogates (U+D800...U+DFFF, which
// stand for code points above U+FFFF) sort after U+E000...U+FFFF.
char16_t codePointRank(char16_t u) {
    if (u >= 0xE000) return char16_t(u - 0x800);
    if (u >= 0xD800) return char16_t(u + 0x2000);
    return u;
}

} // namespace

int plainCodePointCompare(QStringView a, QStringView b) {
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    // Shared copies of one text (a command carried on every line of a process) are equal at once.
    if (pa == pb) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // The first unit that differs, found several units at a time: sorted texts often share long
    // beginnings (paths, the same sensor, the same vendor's prefix).
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= common; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
        const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y)));
        if (equal != 0xFFFF) {
            i += std::countr_one(equal) / 2;
            break;
        }
    }
#else
    for (; i + 4 <= common; i += 4) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (wa != wb) break;
    }
#endif
    while (i < common && pa[i] == pb[i]) ++i;
    if (i == common) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
}

int codePointCompare(const QString& a, const QString& b) { return plainCodePointCompare(nfc(a), nfc(b)); }

bool canonicallyEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    return nfc(a) == nfc(b);
}

} // namespace kv
