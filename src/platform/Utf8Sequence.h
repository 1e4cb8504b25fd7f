#pragma once
// Multi-byte UTF-8 as RFC 3629 allows it: the JSON readers and the path text share this one reading.

namespace kv {

// The length (2 to 4) of the multi-byte UTF-8 sequence at `p` as RFC 3629 allows it (no overlong
// forms, no surrogates, nothing above U+10FFFF), and its code point in *cp; 0 when there is none.
inline int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t* cp = nullptr) {
    const unsigned char b0 = *p;
    int more;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (end - p <= more) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (int i = 1; i <= more; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (cp) *cp = value;
    return more + 1;
}

} // namespace kv
