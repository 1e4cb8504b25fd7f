#pragma once
// An empty list with room before its first element as well as after it: a list that grows at the
// front (the history, newest first) takes that many new first elements without moving the rest.
#include <QList>

#include <algorithm>
#include <utility>

namespace kv {

template <typename T>
QList<T> listWithRoomAtFront(qsizetype front, qsizetype back) {
    // The list begins `front` places into its block. No place is written before it is used: the room
    // of a long list takes address space, not memory.
    if (front + back <= 0) return {};
    auto [header, data] = QTypedArrayData<T>::allocate(front + back);
    Q_CHECK_PTR(header);
    return QList<T>(QArrayDataPointer<T>(header, data + front, 0));
}

// Puts `value` in at `at` (0...size()), moving the shorter side of the list: the elements before `at`
// move one place toward the front, into its room, when they are fewer than those after it. A new
// entry a little below the newest then moves a few entries, not the whole history. A list shared
// with another is copied first, as by any change.
template <typename T>
void insertMovingTheShorterSide(QList<T>& list, qsizetype at, const T& value) {
    if (at == 0 || at >= list.size() - at) {
        list.insert(at, value);
        return;
    }
    list.prepend(T{});
    const auto first = list.begin();
    std::move(first + 1, first + 1 + at, first);
    list[at] = value;
}

} // namespace kv
