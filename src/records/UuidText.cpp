/*
 * Converts UUIDs to and from their 36-character text of hexadecimal digits and hyphens. One
 * template writes both the QString and the plain byte form, so the two cannot differ. Writing
 * gives upper-case digits, while reading takes either case and answers no value for any other
 * length, hyphen place or character.
 */
#include "records/UuidText.h"

#include <array>

namespace kv {

namespace {

bool isHyphenAt(int i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// Hexadecimal digit values of the ASCII characters, -1 for every other character. A table, not
// comparisons: the digits of a random UUID give a branch predictor nothing to learn.
constexpr std::array<signed char, 128> kHexValues = [] {
    std::array<signed char, 128> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<signed char>(c - 'a' + 10);
    return t;
}();

// The range check keeps characters beyond ASCII from indexing past the table.
int hexValue(char16_t c) { return c < 128 ? kHexValues[c] : -1; }

} // namespace

namespace {

// The 36 characters of `id` at `out`.
template <typename Char>
void writeUuid(const QUuid& id, Char* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Shifts put the high byte of each number first whatever the machine's byte order, as
    // fromRfc4122 expects when reading.
    const unsigned char bytes[16] = {
        static_cast<unsigned char>(id.data1 >> 24), static_cast<unsigned char>(id.data1 >> 16),
        static_cast<unsigned char>(id.data1 >> 8),  static_cast<unsigned char>(id.data1),
        static_cast<unsigned char>(id.data2 >> 8),  static_cast<unsigned char>(id.data2),
        static_cast<unsigned char>(id.data3 >> 8),  static_cast<unsigned char>(id.data3),
        id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]};
    // Counts digits, not bytes: at i = 9, after one hyphen, b is 8, the high half of byte 4.
    int b = 0;
    for (int i = 0; i < 36; ++i) {
        if (isHyphenAt(i)) {
            out[i] = Char('-');
            continue;
        }
        const unsigned char byte = bytes[b / 2];
        out[i] = Char(kHex[(b % 2 == 0) ? (byte >> 4) : (byte & 0xF)]);
        ++b;
    }
}

} // namespace

QString uuidText(const QUuid& id) {
    QString text(36, Qt::Uninitialized);
    writeUuid(id, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// Writes exactly 36 bytes and no terminating zero; the caller provides the room.
void writeUuidText(const QUuid& id, char* out) { writeUuid(id, out); }

std::optional<QUuid> uuidFromText(QStringView text) {
    // Where each of the 16 bytes starts in the 8-4-4-4-12 text.
    static constexpr int kByteAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    // Checked first, because the fixed indexes below reach up to 35.
    if (text.size() != 36) return std::nullopt;
    const char16_t* c = reinterpret_cast<const char16_t*>(text.utf16());
    if (c[8] != u'-' || c[13] != u'-' || c[18] != u'-' || c[23] != u'-') return std::nullopt;
    std::array<char, 16> bytes{};
    for (int b = 0; b < 16; ++b) {
        const int hi = hexValue(c[kByteAt[b]]), lo = hexValue(c[kByteAt[b] + 1]);
        // A -1 from either digit makes the combined value negative, so one test covers both.
        if ((hi | lo) < 0) return std::nullopt;
        bytes[b] = static_cast<char>((hi << 4) | lo);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace kv
