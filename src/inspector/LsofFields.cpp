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
    QString s = QString::fromUtf8(value);
    // Plain ASCII is already in canonical form; skip the normaliser's pass for it.
    for (QChar c : std::as_const(s))
        if (c.unicode() >= 0x80) return s.normalized(QString::NormalizationForm_C);
    return s;
}

} // namespace kv::lsof
