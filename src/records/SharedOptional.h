#pragma once
// An optional value held in one shared, copy-on-write block: a pointer's size in the record that holds
// it, and copies of that record share the block until one of them changes the value. It answers the
// part of std::optional's interface the records use, so fields of rarely present or often repeated
// values (a history entry's capture file, its names and titles) keep their std::optional spelling at
// every use.
#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <type_traits>
#include <utility>

namespace kv {

template <typename T>
class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value) : d_(new Block(value)) {}
    SharedOptional(T&& value) : d_(new Block(std::move(value))) {}
    // Anything a T is made from, as std::optional<T> takes it (a text from a string literal).
    template <typename U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T>
                 && !std::is_same_v<std::remove_cvref_t<U>, SharedOptional>
                 && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
                 && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
    SharedOptional(U&& value) : d_(new Block(T(std::forward<U>(value)))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) d_ = new Block(*value);
    }
    SharedOptional(std::optional<T>&& value) {
        if (value) d_ = new Block(std::move(*value));
    }

    bool has_value() const { return d_; }
    explicit operator bool() const { return has_value(); }

    // Reading shares; changing through the non-const forms first gives this holder its own copy.
    const T& operator*() const { return d_->value; }
    T& operator*() { return d_->value; }
    const T* operator->() const { return &d_->value; }
    T* operator->() { return &d_->value; }
    const T& value() const {
        if (!d_) throw std::bad_optional_access();
        return d_->value;
    }

    void reset() { d_.reset(); }
    template <typename... Args>
    T& emplace(Args&&... args) {
        d_ = new Block(T(std::forward<Args>(args)...));
        return d_->value;
    }

    template <typename U>
    T value_or(U&& otherwise) const {
        return d_ ? d_->value : static_cast<T>(std::forward<U>(otherwise));
    }

    std::optional<T> toOptional() const { return d_ ? std::optional<T>(d_->value) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        if (a.d_ == b.d_) return true;
        return a.d_ && b.d_ && a.d_->value == b.d_->value;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.d_; }
    friend bool operator==(const SharedOptional& a, const T& b) { return a.d_ && a.d_->value == b; }
    // A value compared with a string literal, as std::optional<T> compares it.
    template <typename U>
        requires((std::is_array_v<U> || std::is_pointer_v<U>) && std::is_constructible_v<T, const U&>)
    friend bool operator==(const SharedOptional& a, const U& b) {
        return a.d_ && a.d_->value == b;
    }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
        return b ? a == *b : !a.d_;
    }

private:
    struct Block : QSharedData {
        explicit Block(const T& v) : value(v) {}
        explicit Block(T&& v) : value(std::move(v)) {}
        T value;
    };
    QSharedDataPointer<Block> d_;
};

} // namespace kv
