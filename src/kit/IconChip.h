#pragma once
// A square icon tile: the glyph at half the tile's side, centred, on a rounded square of corner
// radius 6 whatever the size. Decorative.
#include "kit/Glyph.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace kv {

class IconChip : public QWidget {
    Q_OBJECT
public:
    IconChip(Glyph glyph, QColor background, QColor foreground, qreal size, QWidget* parent = nullptr);

    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kGlyphScale = 0.5;

    // Draws a tile of side `size` centred in `frame`, for views that paint rows themselves.
    static void paint(QPainter& painter, const QRectF& frame, Glyph glyph, const QColor& background,
                      const QColor& foreground, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
    QColor background_;
    QColor foreground_;
    qreal size_;
};

} // namespace kv
