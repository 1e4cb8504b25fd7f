#pragma once
// The pieces of JSON text both JSON readers share (sources/StrictJson, records/FlatJson): blanks,
// one-letter escapes, the four hexadecimal digits of \u, literals and UTF-8 as RFC 3629 allows it.
#include "platform/Utf8Sequence.h"

#include <cstddef>
#include <cstring>

namespace kv::jsontext {

inline bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What a backslash and `letter` stand for, for the eight one-letter escapes; 0 for any other letter.
inline char oneLetterEscape(unsigned char letter) {
    switch (letter) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
    }
}

// The value of the four hexadecimal digits at `p` (either case), or -1. The caller makes sure
// there are four bytes.
inline long hex4(const unsigned char* p) {
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = p[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
        v = v << 4 | d;
    }
    return v;
}

// Whether the bytes at `p` (before `end`) start with `word`.
inline bool startsWith(const unsigned char* p, const unsigned char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// The length (2 to 4) of the multi-byte UTF-8 sequence at `p`, as file paths are read too.
using kv::utf8Sequence;

} // namespace kv::jsontext
