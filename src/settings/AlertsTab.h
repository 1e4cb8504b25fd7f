#pragma once
// The Alerts section: a card per sensor in two columns, the floating-indicator card (switch and the
// two duration menus) and, while any app is muted, the muted-apps card. Every control shows the
// current value, also when it was changed elsewhere.
#include "core/PillDuration.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

namespace kv {

struct SettingsContext;
class GlassControl;
class MutedAppsCard;
class SensorAlertCard;

class AlertsTab : public QWidget {
    Q_OBJECT
public:
    explicit AlertsTab(SettingsContext& context, QWidget* parent = nullptr);

    // The menus' options, in order.
    static std::vector<std::pair<PillDuration, QString>> mutedDurationOptions();
    static std::vector<std::pair<PillDuration, QString>> unmutedDurationOptions();

    const std::array<SensorAlertCard*, 4>& sensorCards() const { return cards_; }
    GlassControl* floatingToggle() const { return floating_; }
    GlassControl* mutedDuration() const { return muted_; }
    GlassControl* unmutedDuration() const { return unmuted_; }
    MutedAppsCard* mutedApps() const { return mutedApps_; }

private:
    std::array<SensorAlertCard*, 4> cards_{};
    GlassControl* floating_ = nullptr;
    GlassControl* muted_ = nullptr;
    GlassControl* unmuted_ = nullptr;
    MutedAppsCard* mutedApps_ = nullptr;
};

} // namespace kv
