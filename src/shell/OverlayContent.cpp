/*
 * Answers from the subclass's pieces(), asked afresh on each call, what the content covers, where
 * it takes the pointer and which shadows to paint.
 */
#include "shell/OverlayContent.h"

#include <QPainter>

namespace kv {

void OverlayContent::setShadows(bool shadows) {
    if (shadows == shadows_) return;
    shadows_ = shadows;
    update();
    // OverlayPanel recomputes its mask from outline() on this signal, so shadows_ must already
    // hold the new value.
    emit outlineChanged();
}

QRegion OverlayContent::outline() const {
    QRegion region;
    for (const Piece& piece : pieces()) region += piece.surface.region(piece.rect, shadows_ && piece.casts);
    return region.intersected(rect());
}

QRegion OverlayContent::inputRegion() const {
    QRegion region;
    for (const Piece& piece : pieces()) region += piece.surface.region(piece.rect, false);
    return region.intersected(rect());
}

void OverlayContent::paintEvent(QPaintEvent*) {
    if (!shadows_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Piece& piece : pieces())
        if (piece.casts) piece.surface.paintShadow(p, piece.rect);
}

} // namespace kv
