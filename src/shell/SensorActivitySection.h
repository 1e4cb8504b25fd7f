#pragma once
// The main panel's sensor side: "Sensors" with one tile per sensor in two columns, and below it
// "Active now" while any app uses a sensor.
#include "core/AppModel.h"

#include <QWidget>

#include <array>

namespace kv {

class Clock;
class LiveActivitySection;
class Scheduler;
class SensorTile;

class SensorActivitySection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 14;
    static constexpr int kTitleSpacing = 9;
    static constexpr int kGridSpacing = 7;
    static constexpr int kTitleMinHeight = 26;

    SensorActivitySection(AppModel& model, Clock& clock, Scheduler& scheduler, QWidget* parent = nullptr);

    // Reads the model again; `panelShown` is whether the live rows tick.
    void refresh(bool panelShown);

    SensorTile* tile(Sensor sensor) const { return tiles_[std::size_t(sensor)]; }
    LiveActivitySection* live() const { return live_; }

private:
    AppModel& model_;
    std::array<SensorTile*, 4> tiles_{};
    LiveActivitySection* live_;
};

} // namespace kv
