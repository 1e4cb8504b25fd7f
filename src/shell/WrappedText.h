#pragma once
// Plain text wrapped to a width, never elided: breaks at word boundaries, and inside a word only
// when the word alone is wider than the line. Text from outside is never read as markup.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace kv {

struct WrappedText {
    QString text;
    QFont font;

    qreal height(qreal width) const;
    // Draws the lines from the top left of `rect`, each line in the rect's width.
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;
};

} // namespace kv
