#include "core/HistoryPieces.h"

#include <algorithm>
#include <atomic>

namespace kv {

namespace {

// Small enough that copying a piece costs microseconds, large enough that a snapshot of a long
// history is a short list.
constexpr qsizetype kPieceSize = 128;

HistoryPieces::Piece makePiece(QList<WatchEvent> events) {
    // Made changeable, so that a piece nobody else holds can be changed in place (pieceToChange).
    return std::make_shared<QList<WatchEvent>>(std::move(events));
}

} // namespace

QList<WatchEvent>* HistoryPieces::pieceToChange(std::size_t p) {
    Piece& piece = pieces_[p];
    if (piece.use_count() == 1) {
        // No save holds it any more: the writer thread let go of it before the count dropped to one,
        // and whatever it did with the piece is visible once that release is seen.
        std::atomic_thread_fence(std::memory_order_acquire);
        return const_cast<QList<WatchEvent>*>(piece.get());
    }
    piece = makePiece(*piece);
    return const_cast<QList<WatchEvent>*>(piece.get());
}

void HistoryPieces::assign(const QList<WatchEvent>& events) {
    pieces_.clear();
    for (qsizetype i = 0; i < events.size(); i += kPieceSize)
        pieces_.push_back(makePiece(events.mid(i, kPieceSize)));
    size_ = events.size();
}

std::pair<std::size_t, qsizetype> HistoryPieces::locate(qsizetype at) const {
    std::size_t p = 0;
    while (p + 1 < pieces_.size() && at >= pieces_[p]->size()) at -= pieces_[p++]->size();
    return {p, at};
}

void HistoryPieces::insert(qsizetype at, const WatchEvent& event) {
    ++size_;
    if (pieces_.empty()) {
        pieces_.push_back(makePiece(QList<WatchEvent>{event}));
        return;
    }
    const auto [p, offset] = locate(at);
    QList<WatchEvent>& grown = *pieceToChange(p);
    grown.insert(offset, event);
    if (grown.size() <= 2 * kPieceSize) return;
    const qsizetype half = grown.size() / 2;
    Piece second = makePiece(grown.sliced(half));
    grown.resize(half);
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(p) + 1, std::move(second));
}

void HistoryPieces::replace(qsizetype at, const WatchEvent& event) {
    const auto [p, offset] = locate(at);
    (*pieceToChange(p))[offset] = event;
}

void HistoryPieces::removeIf(const std::function<bool(const WatchEvent&)>& remove) {
    std::vector<Piece> kept;
    kept.reserve(pieces_.size());
    for (Piece& piece : pieces_) {
        if (std::none_of(piece->begin(), piece->end(), remove)) {
            kept.push_back(std::move(piece));
            continue;
        }
        QList<WatchEvent> rest = *piece;
        size_ -= rest.removeIf(remove);
        if (!rest.isEmpty()) kept.push_back(makePiece(std::move(rest)));
    }
    pieces_ = std::move(kept);
}

QList<WatchEvent> HistoryPieces::toList() const {
    QList<WatchEvent> out;
    out.reserve(size_);
    for (const Piece& piece : pieces_) out.append(*piece);
    return out;
}

} // namespace kv
