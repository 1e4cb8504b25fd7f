#include "shell/MonitorStatusLook.h"

#include "kit/Theme.h"

namespace kv {

MonitorStatusLook MonitorStatusLook::of(AppModel::MonitorStatus status) {
    using S = AppModel::MonitorStatus;
    switch (status) {
    case S::reporting: return {QStringLiteral("Monitoring"), Theme::vellin(), std::nullopt};
    case S::reconnecting:
        return {QStringLiteral("Reconnecting"), Theme::attention(),
                QStringLiteral("Reconnecting to the macOS activity feed.")};
    case S::limited:
        return {QStringLiteral("Limited visibility"), Theme::attention(),
                QStringLiteral("The last macOS report was unreadable. Current sensor use is unknown.")};
    case S::waiting: break;
    }
    return {QStringLiteral("Waiting for macOS"), Theme::attention(),
            QStringLiteral("Waiting for the next macOS activity report.")};
}

} // namespace kv
