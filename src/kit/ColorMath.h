#pragma once
// Small colour helpers for painted views.
#include <QColor>

namespace kv {

// `color` with its alpha replaced.
inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The straight blend from `a` (t = 0) to `b` (t = 1), alpha included.
inline QColor mixColors(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace kv
