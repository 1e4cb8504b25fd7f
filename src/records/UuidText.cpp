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

int hexValue(char16_t c) { return c < 128 ? kHexValues[c] : -1; }

} // namespace

QString uuidText(const QUuid& id) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    int b = 0;
    for (int i = 0; i < 36; ++i) {
        if (isHyphenAt(i)) {
            out[i] = u'-';
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[b / 2]);
        out[i] = QChar(kHex[(b % 2 == 0) ? (byte >> 4) : (byte & 0xF)]);
        ++b;
    }
    return text;
}

std::optional<QUuid> uuidFromText(QStringView text) {
    // Where each of the 16 bytes starts in the 8-4-4-4-12 text.
    static constexpr int kByteAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    if (text.size() != 36) return std::nullopt;
    const char16_t* c = reinterpret_cast<const char16_t*>(text.utf16());
    if (c[8] != u'-' || c[13] != u'-' || c[18] != u'-' || c[23] != u'-') return std::nullopt;
    std::array<char, 16> bytes{};
    for (int b = 0; b < 16; ++b) {
        const int hi = hexValue(c[kByteAt[b]]), lo = hexValue(c[kByteAt[b] + 1]);
        if ((hi | lo) < 0) return std::nullopt;
        bytes[b] = static_cast<char>((hi << 4) | lo);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace kv
