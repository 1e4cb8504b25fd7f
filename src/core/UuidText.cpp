/*
 * Writes a UUID as 36 characters with uppercase digits and reads such text back, accepting either
 * case. Both directions walk the same 36 positions, step over the hyphens and count hex digits in
 * `b`, two to a byte.
 */
#include "core/UuidText.h"

#include <array>

namespace kv {

namespace {

bool isHyphenAt(int i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

QString uuidText(const QUuid& id) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    // The buffer starts uninitialized, so the loop has to fill each position: 32 digits and 4
    // hyphens.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    int b = 0;
    for (int i = 0; i < 36; ++i) {
        if (isHyphenAt(i)) {
            out[i] = u'-';
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[b / 2]);
        // An even `b` takes the high half of the byte: 0xAF gives "A", then "F".
        out[i] = QChar(kHex[(b % 2 == 0) ? (byte >> 4) : (byte & 0xF)]);
        ++b;
    }
    return text;
}

std::optional<QUuid> uuidFromText(QStringView text) {
    // The length check alone turns away the braced form (38 characters) and the form without
    // hyphens (32).
    if (text.size() != 36) return std::nullopt;
    std::array<char, 16> bytes{};
    int b = 0;
    for (int i = 0; i < 36; ++i) {
        if (isHyphenAt(i)) {
            if (text[i] != u'-') return std::nullopt;
            continue;
        }
        const int v = hexValue(text[i].unicode());
        if (v < 0) return std::nullopt;
        // The first digit sets the byte and the second is merged in: "a" gives 10 << 4 = 160, then
        // "F" gives 160 | 15 = 175, which is 0xAF.
        bytes[b / 2] = static_cast<char>((b % 2 == 0) ? (v << 4) : (bytes[b / 2] | v));
        ++b;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace kv
