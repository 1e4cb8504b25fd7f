#include "shell/PanelMeasures.h"

#include <algorithm>

namespace kv {

qreal MainPanelMeasures::width(qreal maxWidth) { return std::min(maxWidth, kMaxWidth); }

bool MainPanelMeasures::isWide(qreal maxWidth) { return maxWidth >= kWideFrom; }

qreal MainPanelMeasures::maxBodyHeight(qreal maxHeight, qreal topInset) {
    // The floor under the glass comes before the inset and the header are taken off.
    return std::max(std::max(maxHeight - kDockBand, kMinBand) - topInset - kHeaderHeight, kMinBody);
}

qreal AwayPanelMeasures::width(qreal maxWidth) { return std::min(maxWidth, kMaxWidth); }

qreal AwayPanelMeasures::maxBodyHeight(qreal maxHeight, qreal topInset) {
    return std::max(kMinBody, maxHeight - kDockBand - topInset - kHeaderBand);
}

} // namespace kv
