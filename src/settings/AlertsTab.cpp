/*
 * Builds the Alerts section once, in its constructor, and from then on only re-syncs it. Each
 * control reads and writes AppSettings through a binding and keeps no setting here; a change
 * signal from AppSettings makes the control read its binding again, so a change made elsewhere
 * shows up too. The sensor cards share one sync for their four signals, while the switch and the
 * two menus of the indicator card each follow their own.
 */
#include "settings/AlertsTab.h"

#include "core/AppSettings.h"
#include "kit/Badges.h"
#include "kit/GlassDropdown.h"
#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/MutedAppsCard.h"
#include "settings/SensorAlertCard.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsSurface.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

namespace {

QString durationLabel(PillDuration d) {
    switch (d) {
    case PillDuration::oneSecond: return QStringLiteral("1 second");
    case PillDuration::twoSeconds: return QStringLiteral("2 seconds");
    case PillDuration::standard: return QStringLiteral("4–5 seconds (default)");
    case PillDuration::hidden: return QStringLiteral("Don’t show notifications");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a new case without a label.
    return {};
}

// Keeps the order of `cases`, which is the order the menu receives.
std::vector<std::pair<PillDuration, QString>> options(std::initializer_list<PillDuration> cases) {
    std::vector<std::pair<PillDuration, QString>> out;
    for (PillDuration d : cases) out.emplace_back(d, durationLabel(d));
    return out;
}

// The line has no parent yet: the caller must add it to a layout, which then owns it.
QLayout* paddedDivider(QWidget* parent) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(12, 0, 12, 0);
    line->addWidget(new ZfDivider(parent));
    return line;
}

// Redraws `control` from its binding whenever `signal` fires.
template <typename Signal>
void follow(AppSettings& settings, Signal signal, GlassControl* control) {
    // `control` is also the context object, so the connection ends when the control is destroyed.
    // The signal's argument is ignored; sync() reads the binding instead.
    QObject::connect(&settings, signal, control, [control] { control->sync(); });
}

} // namespace

std::vector<std::pair<PillDuration, QString>> AlertsTab::mutedDurationOptions() {
    return options({PillDuration::oneSecond, PillDuration::twoSeconds, PillDuration::standard, PillDuration::hidden});
}

// Leaves out `hidden`, so notifications for unmuted apps cannot be turned off from this menu; the
// muted menu does offer it.
std::vector<std::pair<PillDuration, QString>> AlertsTab::unmutedDurationOptions() {
    return options({PillDuration::oneSecond, PillDuration::twoSeconds, PillDuration::standard});
}

AlertsTab::AlertsTab(SettingsContext& context, QWidget* parent) : QWidget(parent) {
    AppSettings& settings = context.settings;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* sensors = new QVBoxLayout;
    sensors->setSpacing(8);
    auto* heading = new TextLabel(QStringLiteral("Sensor alerts"), Theme::labelStrong(), Theme::textSecondary(), this);
    heading->setHeading(true);
    sensors->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // kAllSensors must hold exactly four sensors: cards_ has four slots, and syncCards below calls
    // sync() on each one, null or not.
    for (std::size_t i = 0; i < kAllSensors.size(); ++i) {
        const Sensor s = kAllSensors[i];
        cards_[i] = new SensorAlertCard(s, settings.alertBinding(s), this);
        // Fills row by row in two columns: indexes 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(cards_[i], int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Syncs all four cards whichever setting changed, which saves matching signals to cards; a
    // card whose setting is unchanged just reads the same value again.
    auto syncCards = [this] {
        for (SensorAlertCard* c : cards_) c->sync();
    };
    connect(&settings, &AppSettings::alertMicChanged, this, syncCards);
    connect(&settings, &AppSettings::alertCameraChanged, this, syncCards);
    connect(&settings, &AppSettings::alertLocationChanged, this, syncCards);
    connect(&settings, &AppSettings::alertScreenChanged, this, syncCards);
    sensors->addLayout(grid);
    column->addLayout(sensors);

    auto* indicators = new SettingsCard(this);
    // The closures refer to the AppSettings object itself, not to this constructor's local name,
    // so the settings must outlive the controls. The same holds for both menus below.
    floating_ = new VellinToggle(QStringLiteral("Floating activity indicators"),
                                 Binding<bool>{[&settings] { return settings.floatingPill(); },
                                               [&settings](bool on) { settings.setFloatingPill(on); }},
                                 Theme::vellin());
    muted_ = new GlassDropdown<PillDuration>(
        QStringLiteral("Muted app duration"),
        Binding<PillDuration>{[&settings] { return settings.mutedPillDuration(); },
                              [&settings](PillDuration d) { settings.setMutedPillDuration(d); }},
        mutedDurationOptions());
    unmuted_ = new GlassDropdown<PillDuration>(
        QStringLiteral("Unmuted app duration"),
        Binding<PillDuration>{[&settings] { return settings.unmutedPillDuration(); },
                              [&settings](PillDuration d) { settings.setUnmutedPillDuration(d); }},
        unmutedDurationOptions());
    QVBoxLayout* rows = indicators->column();
    rows->addWidget(settingRow(QStringLiteral("Floating activity indicators"),
                               QStringLiteral("Compact live pill when a sensor starts"), floating_, indicators));
    rows->addLayout(paddedDivider(indicators));
    rows->addWidget(settingRow(QStringLiteral("Muted app duration"), QStringLiteral("Indicator length for muted apps"),
                               muted_, indicators));
    rows->addLayout(paddedDivider(indicators));
    rows->addWidget(settingRow(QStringLiteral("Unmuted app duration"),
                               QStringLiteral("Indicator length for normal apps"), unmuted_, indicators));
    // Connected once the three controls exist, since follow() needs the control as its context
    // object.
    follow(settings, &AppSettings::floatingPillChanged, floating_);
    follow(settings, &AppSettings::mutedPillDurationChanged, muted_);
    follow(settings, &AppSettings::unmutedPillDurationChanged, unmuted_);
    column->addWidget(indicators);

    // Always created and added; nothing here decides whether it is shown, and it gets the store
    // rather than the settings.
    mutedApps_ = new MutedAppsCard(context.store, this);
    column->addWidget(mutedApps_);
}

} // namespace kv
