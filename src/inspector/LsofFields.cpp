#include "inspector/LsofFields.h"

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

} // namespace kv::lsof
