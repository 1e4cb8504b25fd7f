/*
 * Draws one line of text, cut to the widget's current width at each paint. The stored text stays
 * whole, and the size hint and accessible name are taken from it, so a widened label shows more
 * again.
 */
#include "settings/ElidedLabel.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

ElidedLabel::ElidedLabel(QString text, QFont font, QColor color, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), mode_(mode) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    // The size hint follows the text, so the layout has to ask again; a new colour needs only a
    // repaint.
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QString ElidedLabel::shownText() const {
    return QFontMetricsF(font_).elidedText(text_, mode_, qreal(width()));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
}

// Room for the ellipsis alone, which lets a layout squeeze the label below its full text.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font_);
    return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))), int(std::ceil(metrics.height()))};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace kv
