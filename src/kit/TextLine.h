#pragma once
// One line of plain text in a font: measured, and drawn elided (at the end unless told otherwise) when
// it does not fit.
// Text from outside (app names, titles) is never read as markup.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace kv {

struct TextLine {
    QString text;
    QFont font;
    QColor color;

    qreal width() const;
    qreal height() const;
    // Draws the line vertically centred in `rect`, aligned left or right, elided to the rect's width.
    void paint(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal = Qt::AlignLeft,
               Qt::TextElideMode mode = Qt::ElideRight) const;
    // The text as drawn into `width`.
    QString elided(qreal width, Qt::TextElideMode mode = Qt::ElideRight) const;
};

} // namespace kv
