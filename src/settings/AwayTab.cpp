/*
 * Builds the Away section: the main switch on a card of its own, and below it a grid of tracking
 * cards made from a table of settings. The switch does not touch the grid directly. It writes the
 * setting, whose change signal runs refresh(), and that enables or dims the grid, so a change made
 * elsewhere takes the same path.
 */
#include "settings/AwayTab.h"

#include "core/AppSettings.h"
#include "kit/GlassToggle.h"
#include "settings/AwayCardLook.h"
#include "settings/AwayToggleCard.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsSurface.h"
#include "settings/TabPieces.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QVBoxLayout>

namespace kv {
namespace {

// One tracking card: its title, symbol and the setting it switches.
struct TrackedKind {
    const char* title;
    const char* symbol;
    bool (AppSettings::*get)() const;
    void (AppSettings::*set)(bool);
    void (AppSettings::*changed)(bool);
};

// One card per line, in grid order. The three member pointers of a line must belong to the same
// setting, or a card would show one setting and write or follow another.
constexpr TrackedKind kTrackedKinds[] = {
    {"Lid movement", "laptopcomputer", &AppSettings::trackLid, &AppSettings::setTrackLid,
     &AppSettings::trackLidChanged},
    {"Keyboard activity", "keyboard", &AppSettings::trackKeyboard, &AppSettings::setTrackKeyboard,
     &AppSettings::trackKeyboardChanged},
    {"Mouse & trackpad", "computermouse", &AppSettings::trackPointer, &AppSettings::setTrackPointer,
     &AppSettings::trackPointerChanged},
    {"Power changes", "bolt.fill", &AppSettings::trackPower, &AppSettings::setTrackPower,
     &AppSettings::trackPowerChanged},
    {"External drives", "externaldrive.connected.to.line.below", &AppSettings::trackUSB, &AppSettings::setTrackUSB,
     &AppSettings::trackUSBChanged},
};

} // namespace

AwayTab::AwayTab(SettingsContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    AppSettings& settings = context_.settings;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* card = new SettingsCard(this);
    awayToggle_ = new VellinToggle(QStringLiteral("Track activity while locked"),
                                   Binding<bool>{[&settings] { return settings.awayMode(); },
                                                 [&settings](bool on) { settings.setAwayMode(on); }},
                                   AwayColors::violet());
    card->column()->addWidget(settingRow(QStringLiteral("Track activity while locked"),
                                         QStringLiteral("Log physical device events while Away mode is active"),
                                         awayToggle_, card));
    column->addWidget(card);

    grid_ = new QWidget(this);
    auto* cells = new QGridLayout(grid_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(8);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    int index = 0;
    for (const TrackedKind& kind : kTrackedKinds) {
        // Copied so that the closures below hold the member pointers by value and do not depend on
        // the loop variable.
        const auto get = kind.get;
        const auto set = kind.set;
        auto* tile = new AwayToggleCard(QString::fromUtf8(kind.title), QString::fromUtf8(kind.symbol),
                                        Binding<bool>{[&settings, get] { return (settings.*get)(); },
                                                      [&settings, set](bool on) { (settings.*set)(on); }},
                                        grid_);
        // Ignoring the width hint keeps a long title from widening its column, so the equal
        // stretches give two equal halves.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // sync() takes no argument, so the signal's bool is dropped and the card reads its own
        // binding again.
        connect(&settings, kind.changed, tile, &AwayToggleCard::sync);
        // Two columns, filled row by row: the five cards land at (0,0), (0,1), (1,0), (1,1) and
        // (2,0), the last one alone on the left.
        cells->addWidget(tile, index / 2, index % 2);
        cards_.push_back(tile);
        ++index;
    }
    fade_ = new QGraphicsOpacityEffect(grid_);
    // The grid takes ownership of the effect; fade_ stays valid only as long as the grid keeps it.
    grid_->setGraphicsEffect(fade_);
    column->addWidget(grid_);

    syncOn(settings, &AppSettings::awayModeChanged, awayToggle_);
    connect(&settings, &AppSettings::awayModeChanged, this, &AwayTab::refresh);
    // Sets the first state, as no signal has fired yet. It must come after the grid and the effect
    // are created, because refresh() uses both.
    refresh();
}

double AwayTab::gridOpacity() const { return fade_->opacity(); }

void AwayTab::refresh() {
    const bool on = context_.settings.awayMode();
    // Disabling reaches every card's switch, which then draws its own disabled look.
    grid_->setEnabled(on);
    fade_->setOpacity(awayGridOpacity(on));
    // At full opacity the effect would change nothing, so it is switched off and the cards paint
    // directly instead of through an offscreen image.
    fade_->setEnabled(!on);
}

} // namespace kv
