#include "inspector/LsofFields.h"

#include "records/CodePointOrder.h"

#include <bit>
#include <charconv>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv::lsof {

std::optional<std::int64_t> processId(QByteArrayView value) {
    const char* first = value.data();
    const char* last = first + value.size();
    const bool plus = first != last && *first == '+';
    if (plus) ++first;
    // from_chars takes a "-" of its own; one sign at most, and a digit after it.
    const char* digits = (!plus && first != last && *first == '-') ? first + 1 : first;
    if (digits == last || *digits < '0' || *digits > '9') return std::nullopt;
    std::int64_t pid = 0;
    const auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end != last) return std::nullopt;
    return pid;
}

QString text(QByteArrayView value) {
    // Plain ASCII needs no decoder.
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromUtf8(value);
    return QString::fromLatin1(value);
}

QString canonical(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return s.normalized(QString::NormalizationForm_C);
    return s;
}

int compareText(const QString& a, const QString& b) {
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    if (pa == pb && a.size() == b.size()) return 0;
    // Paths share long beginnings: skip equal units several at a time, then order the first unequal
    // pair by code point.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
        const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y)));
        if (equal != 0xFFFF) {
            i += std::countr_one(equal) / 2;
            break;
        }
    }
#endif
    while (i < n && pa[i] == pb[i]) ++i;
    if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return plainCodePointCompare(QStringView(pa + i, 1), QStringView(pb + i, 1));
}

} // namespace kv::lsof
