#pragma once
// The filled, toned button look: a rounded rectangle in the tone's colour behind the label,
// drawn at 80 % opacity while pressed.
#include "kit/ButtonTone.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace kv {

struct ZfButtonStyle {
    ButtonTone tone = ButtonTone::primary;
    bool fullWidth = false;

    static constexpr QMarginsF kPadding{10, 6, 12, 6}; // leading, top, trailing, bottom
    static constexpr qreal kMinHeight = 27;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kPressedOpacity = 0.8;

    const QFont& font() const;
    const QColor& foreground() const; // text and icon
    const QColor& background() const;

    // The button's size around a label of `content` size, before any width the layout offers.
    QSizeF sizeFor(const QSizeF& content) const;
    // Where the label goes inside a button of `bounds`.
    QRectF contentRect(const QRectF& bounds) const;
    // Fills the background; the caller draws the label on top with the painter's opacity kept.
    void paintBackground(QPainter& painter, const QRectF& bounds, bool pressed) const;
};

} // namespace kv
