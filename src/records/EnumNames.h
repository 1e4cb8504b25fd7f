#pragma once
// Reading an enumeration back from its stored case name: exact and case-sensitive, so another
// capitalisation, a blank around the name or the empty string gives no value.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

// toString(E) must be visible where this is instantiated.
template <typename E, std::size_t N>
std::optional<E> enumFromName(const std::array<E, N>& all, QStringView s) {
    for (E e : all)
        if (toString(e) == s) return e;
    return std::nullopt;
}

} // namespace kv
