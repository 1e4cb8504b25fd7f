#pragma once
// The history as the writer sees it: the entries in order, held in small shared pieces that never
// change once made. The store keeps it beside its list and changes both alike; a save hands the
// writer the current pieces, so the store's list is never shared with the writer and a later
// change never has to copy the whole history. A change copies only the piece it touches, and only
// while a save still holds that piece.
#include "records/WatchEvent.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class HistoryPieces {
public:
    using Piece = std::shared_ptr<const QList<WatchEvent>>;

    void assign(const QList<WatchEvent>& events);
    // `at` in 0...size().
    void insert(qsizetype at, const WatchEvent& event);
    // `at` in 0...size()-1.
    void replace(qsizetype at, const WatchEvent& event);
    void removeIf(const std::function<bool(const WatchEvent&)>& remove);

    qsizetype size() const { return size_; }
    // The entries in order, to be read on any thread.
    const std::vector<Piece>& pieces() const { return pieces_; }
    QList<WatchEvent> toList() const;

private:
    // The piece holding entry `at` and the entry's place in it.
    std::pair<std::size_t, qsizetype> locate(qsizetype at) const;
    // Piece `p`, to be changed: in place when no save holds it, else a copy put in its place.
    QList<WatchEvent>* pieceToChange(std::size_t p);

    std::vector<Piece> pieces_;
    qsizetype size_ = 0;
};

} // namespace kv
