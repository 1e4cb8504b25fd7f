/*
 * Paints a shield glyph with one line of text beneath it, the pair centred as a single block.
 * setText feeds both the drawing and the accessible name, so a screen reader gets the sentence
 * that is shown.
 */
#include "history/HistoryEmptyState.h"

#include "kit/GlyphView.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

namespace kv {

HistoryEmptyState::HistoryEmptyState(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryEmptyState::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    update();
}

QSize HistoryEmptyState::sizeHint() const {
    const TextLine line{text_, Theme::label(), {}};
    return QSize(int(std::max(kGlyphSize, line.width())), int(kGlyphSize + kSpacing + line.height()));
}

void HistoryEmptyState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextLine line{text_, Theme::label(), Theme::textSecondary()};
    const QRectF r = contentsRect();
    const qreal block = kGlyphSize + kSpacing + line.height();
    const qreal top = r.top() + (r.height() - block) / 2;
    GlyphView{Glyph::shield, kGlyphSize}.paint(
        p, QRectF(r.left() + (r.width() - kGlyphSize) / 2, top, kGlyphSize, kGlyphSize), Theme::textSecondary());
    line.paint(p, QRectF(r.left(), top + kGlyphSize + kSpacing, r.width(), line.height()), Qt::AlignHCenter);
}

} // namespace kv
