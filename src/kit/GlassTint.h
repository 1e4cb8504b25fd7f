#pragma once
// The colours of the panel glass at a frost level (0...100, clamped): the flat frost fill that stands
// in for the desktop's blur, the dark gradient laid over it from top to bottom, and the border.
#include <QColor>

#include <array>

namespace kv {

struct GlassTint {
    static constexpr std::array<qreal, 4> kGradientStops{0, 0.13, 0.45, 1};
    static constexpr qreal kBorderWidth = 1.6;
    // The border fades in from the top edge: alphas at the gradient's stops, top to bottom.
    static constexpr std::array<qreal, 4> kBorderFadeStops{0, 0.16, 0.65, 1};
    static constexpr std::array<qreal, 4> kBorderFadeAlphas{0, 0.22, 0.8, 1};

    qreal frost = 70;                  // the clamped level
    QColor frostFill;                  // flat stand-in for the blurred backdrop
    std::array<QColor, 4> gradient;    // top to bottom at kGradientStops
    QColor border;

    static GlassTint forFrost(double frost);
    static qreal clampFrost(double frost);

    bool operator==(const GlassTint&) const = default;
};

} // namespace kv
