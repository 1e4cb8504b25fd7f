#pragma once
// A two-way reference to one value owned elsewhere: a settings control reads and writes through it
// and keeps no copy of its own.
#include <functional>

namespace kv {

template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding over a plain variable that outlives it.
    static Binding of(T& value) {
        return Binding{[&value] { return value; }, [&value](T v) { value = v; }};
    }
};

} // namespace kv
