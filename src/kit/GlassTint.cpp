#include "kit/GlassTint.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
QColor rgba(int r, int g, int b, qreal alpha) {
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

qreal GlassTint::clampFrost(double frost) {
    if (std::isnan(frost)) return 0;
    return std::clamp(frost, 0.0, 100.0);
}

GlassTint GlassTint::forFrost(double level) {
    GlassTint t;
    t.frost = clampFrost(level);
    const qreal f = t.frost / 100;
    // A dark neutral in place of the heads-up-display blur, which this desktop cannot give.
    t.frostFill = rgba(22, 22, 28, 0.62 + 0.34 * f);
    t.gradient = {rgba(4, 4, 6, 0.99), rgba(7, 7, 11, 0.84 + 0.12 * f), rgba(12, 12, 18, 0.28 + 0.44 * f),
                  rgba(17, 17, 24, 0.20 + 0.48 * f)};
    t.border = rgba(255, 255, 255, 0.32);
    return t;
}

} // namespace kv
