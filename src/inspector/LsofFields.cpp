#include "inspector/LsofFields.h"

#include "records/CodePointOrder.h"

#include <charconv>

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
    // Plain ASCII is already in canonical form: no decoder, no normaliser.
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) return canonical(QString::fromUtf8(value));
    return QString::fromLatin1(value);
}

int compareText(const QString& a, const QString& b) {
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    if (pa == pb && a.size() == b.size()) return 0;
    // Paths share long beginnings: skip equal units four at a time, then order the first unequal
    // pair by code point.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y) break;
    }
    while (i < n && pa[i] == pb[i]) ++i;
    if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return plainCodePointCompare(QStringView(pa + i, 1), QStringView(pb + i, 1));
}

} // namespace kv::lsof
