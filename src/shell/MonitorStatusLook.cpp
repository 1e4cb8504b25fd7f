#include "shell/MonitorStatusLook.h"

#include "platform/PlatformWords.h"
#include "kit/Theme.h"

namespace kv {

MonitorStatusLook MonitorStatusLook::of(AppModel::MonitorStatus status) {
    using S = AppModel::MonitorStatus;
    switch (status) {
    case S::reporting: return {QStringLiteral("Monitoring"), Theme::vellin(), std::nullopt};
    case S::reconnecting:
        return {QStringLiteral("Reconnecting"), Theme::attention(),
                PlatformWords::reconnectingDetail()};
    case S::limited:
        return {QStringLiteral("Limited visibility"), Theme::attention(),
                PlatformWords::limitedDetail()};
    case S::waiting: break;
    }
    return {PlatformWords::waitingStatus(), Theme::attention(), PlatformWords::waitingDetail()};
}

} // namespace kv
