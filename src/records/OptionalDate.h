#pragma once
// An optional date in a date's own size: the absent date is a value no date can have (the earliest
// count of microseconds, long before the year 0 the history's dates start at). It answers the part of
// std::optional's interface the records use, so a field keeps its std::optional spelling at every use.
#include "platform/Date.h"

#include <chrono>
#include <limits>
#include <optional>
#include <type_traits>

namespace kv {

class OptionalDate {
public:
    constexpr OptionalDate() = default;
    constexpr OptionalDate(std::nullopt_t) {}
    constexpr OptionalDate(Date value) : value_(value) {}
    constexpr OptionalDate(const std::optional<Date>& value) : value_(value.value_or(kAbsent)) {}

    constexpr bool has_value() const { return value_ != kAbsent; }
    constexpr explicit operator bool() const { return has_value(); }

    constexpr const Date& operator*() const { return value_; }
    constexpr Date& operator*() { return value_; }
    constexpr const Date* operator->() const { return &value_; }
    const Date& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return value_;
    }
    constexpr Date value_or(Date otherwise) const { return has_value() ? value_ : otherwise; }

    constexpr void reset() { value_ = kAbsent; }
    constexpr Date& emplace(Date value) { return value_ = value; }

    constexpr operator std::optional<Date>() const { return has_value() ? std::optional<Date>(value_) : std::nullopt; }

    friend constexpr bool operator==(OptionalDate a, OptionalDate b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(OptionalDate a, std::nullopt_t) { return !a.has_value(); }
    friend constexpr bool operator==(OptionalDate a, Date b) { return a.has_value() && a.value_ == b; }
    friend constexpr bool operator==(OptionalDate a, const std::optional<Date>& b) { return a == OptionalDate(b); }
    // A time point of another precision, compared as std::optional<Date> compares it.
    template <typename Clock, typename Duration>
        requires(!std::is_same_v<std::chrono::time_point<Clock, Duration>, Date>)
    friend constexpr bool operator==(OptionalDate a, const std::chrono::time_point<Clock, Duration>& b) {
        return a.has_value() && a.value_ == b;
    }

private:
    static constexpr Date kAbsent{Micros(std::numeric_limits<Micros::rep>::min())};
    Date value_ = kAbsent;
};

} // namespace kv
