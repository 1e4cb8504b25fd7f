#pragma once
// The menu-bar image: the brand mark followed by one dot per sensor in use and an orange dot while
// the sensor feed is not reporting. Rendered at twice the logical size and remembered per input,
// together with the same state drawn for a tray's square slot (SquareStatusIcon).
// Holds `StatusIcon` and `StatusImage`, one rendered image of it.
#include "records/Sensor.h"

#include <QImage>

#include <cstddef>
#include <vector>

namespace kv {

// A rendered status image. A template image carries only its shape: the status item tints it to
// fit the menu bar (black on a light one, white on a dark one).
struct StatusImage {
    QImage image; // device pixel ratio 2, 18 logical pixels high
    // The same state for a square slot, one image per size of SquareStatusIcon::kSizes, in that order.
    std::vector<QImage> square;
    bool isTemplate = false;
};

class StatusIcon {
public:
    StatusIcon() = delete;

    // Main thread only. Repeated inputs return the image rendered before.
    static StatusImage image(const std::vector<Sensor>& active, bool showMark, bool dark, bool limited);

    // The logical width of the image for `dots` dots, with or without the mark.
    static int width(int dots, bool showMark);

    static constexpr int kHeight = 18;
    static constexpr int kScale = 2;
    static constexpr std::size_t kCacheLimit = 32;

    // For tests: how many variants the cache holds now.
    static std::size_t cacheSize();
};

} // namespace kv
