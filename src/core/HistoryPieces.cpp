#include "core/HistoryPieces.h"

#include <algorithm>

namespace kv {

namespace {

// Small enough that copying a piece costs microseconds, large enough that a snapshot of a long
// history is a short list.
constexpr qsizetype kPieceSize = 128;

} // namespace

void HistoryPieces::assign(const QList<WatchEvent>& events) {
    pieces_.clear();
    for (qsizetype i = 0; i < events.size(); i += kPieceSize)
        pieces_.push_back(std::make_shared<const QList<WatchEvent>>(events.mid(i, kPieceSize)));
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
        pieces_.push_back(std::make_shared<const QList<WatchEvent>>(QList<WatchEvent>{event}));
        return;
    }
    const auto [p, offset] = locate(at);
    QList<WatchEvent> grown = *pieces_[p];
    grown.insert(offset, event);
    if (grown.size() <= 2 * kPieceSize) {
        pieces_[p] = std::make_shared<const QList<WatchEvent>>(std::move(grown));
        return;
    }
    const qsizetype half = grown.size() / 2;
    pieces_[p] = std::make_shared<const QList<WatchEvent>>(grown.first(half));
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(p) + 1,
                   std::make_shared<const QList<WatchEvent>>(grown.sliced(half)));
}

void HistoryPieces::replace(qsizetype at, const WatchEvent& event) {
    const auto [p, offset] = locate(at);
    QList<WatchEvent> changed = *pieces_[p];
    changed[offset] = event;
    pieces_[p] = std::make_shared<const QList<WatchEvent>>(std::move(changed));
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
        if (!rest.isEmpty()) kept.push_back(std::make_shared<const QList<WatchEvent>>(std::move(rest)));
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
