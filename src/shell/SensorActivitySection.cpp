/*
 * Lays out a column of sensor tiles above the list of live app use and fills both from the model.
 * The constructor builds the widgets once; after that, refresh() pushes the model's current state
 * into them and nothing here subscribes to changes, so the caller must call it whenever the model
 * or the panel's visibility changes.
 */
#include "shell/SensorActivitySection.h"

#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "shell/LiveActivitySection.h"
#include "shell/SensorTile.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kv {

SensorActivitySection::SensorActivitySection(AppModel& model, Clock& clock, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(model), live_(new LiveActivitySection(model, clock, scheduler)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* sensors = new QVBoxLayout;
    sensors->setSpacing(kTitleSpacing);
    auto* title = new TextLabel(QStringLiteral("Sensors"), Theme::sectionTitle(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    title->setMinimumHeight(kTitleMinHeight);
    title->setAccessibleDescription(QStringLiteral("Header"));
    sensors->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    for (Sensor s : kAllSensors) {
        const int i = int(s);
        // The enum value is both the array index, which tile() relies on, and the grid cell: value
        // 3 goes to row 1, column 1. The array holds four entries, so sensor values must stay
        // within 0 to 3.
        tiles_[std::size_t(i)] = new SensorTile(s);
        tiles_[std::size_t(i)]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // equal columns
        grid->addWidget(tiles_[std::size_t(i)], i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    sensors->addLayout(grid);
    column->addLayout(sensors);
    column->addWidget(live_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SensorActivitySection::refresh(bool panelShown) {
    const bool reporting = model_.monitorStatus() == AppModel::MonitorStatus::reporting;
    for (Sensor s : kAllSensors) tile(s)->setState(model_.firstUse(s), reporting);
    const QList<AppModel::AppUse> apps = model_.appsInUse();
    live_->setApps(apps, panelShown);
    // Hiding the empty list also takes it out of the column layout, so no gap remains below the
    // tiles.
    live_->setVisible(!apps.isEmpty());
}

} // namespace kv
