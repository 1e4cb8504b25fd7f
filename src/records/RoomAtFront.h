#pragma once
// An empty list with room before its first element as well as after it: a list that grows at the
// front (the history, newest first) takes that many new first elements without moving the rest.
#include <QList>

namespace kv {

template <typename T>
QList<T> listWithRoomAtFront(qsizetype front, qsizetype back) {
    QList<T> list;
    list.reserve(front + back);
    // QList frees its first elements by moving its start past them, which leaves their room in front.
    list.resize(front);
    while (!list.isEmpty()) list.removeFirst();
    return list;
}

} // namespace kv
