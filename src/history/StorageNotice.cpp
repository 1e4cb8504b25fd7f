/*
 * Paints a warning symbol and one line of text after it, both in the same orange. The text is
 * painted here and not held by a label, so setText() also passes it on as the accessible name.
 */
#include "history/StorageNotice.h"

#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace kv {

namespace {

const QString kSymbol = QStringLiteral("exclamationmark.triangle");

qreal symbolSide() { return std::ceil(Symbol::side(StorageNotice::kSymbolSize)); }

} // namespace

StorageNotice::StorageNotice(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor StorageNotice::color() { return Theme::systemOrange().resolve(Appearance::dark); }

void StorageNotice::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QSize StorageNotice::sizeHint() const {
    // This line is only measured, so it needs no colour; paintEvent() builds its own with the real
    // one.
    const TextLine line{text_, Theme::label(), {}};
    return QSize(int(symbolSide() + kSpacing + line.width()), int(std::max(symbolSide(), line.height())));
}

// Only the symbol's width is demanded, so a long notice does not force the window to be wide.
QSize StorageNotice::minimumSizeHint() const { return QSize(int(symbolSide()), sizeHint().height()); }

void StorageNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = symbolSide();
    Symbol::paint(p, kSymbol, QRectF(0, (height() - side) / 2, side, side), kSymbolSize, color());
    TextLine{text_, Theme::label(), color()}.paint(p, QRectF(side + kSpacing, 0, width() - side - kSpacing, height()));
}

} // namespace kv
