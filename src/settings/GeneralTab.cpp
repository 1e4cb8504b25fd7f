/*
 * Builds two cards of controls and ties each control to the settings, the login item or another
 * object of the context. Switches, slider and picker hold no setting of their own: they read and
 * write through bindings, and change signals tell them to read again. The notices work the same
 * way, fetching their text from its source whenever it is reported as changed. Bindings and
 * handlers hold references into the context, so the context and what it refers to must outlive the
 * tab.
 */
#include "settings/GeneralTab.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/LoginItem.h"
#include "core/SystemSettingsPane.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "platform/DesktopOpener.h"
#include "platform/PlatformWords.h"
#include "settings/HistoryLength.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsViewState.h"
#include "settings/SymbolPillButton.h"
#include "settings/TabPieces.h"
#include "settings/WrappingText.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {
namespace {

// A card of the section: its header above its box, 10 apart. The box's rows sit at the top and it
// stretches to the height the row of cards gives it.
QWidget* card(const QString& title, const QString& symbol, SettingsCard* box, QWidget* parent) {
    auto* column = new QWidget(parent);
    // With the width hint ignored, the equal stretch factors in the constructor decide the widths,
    // and a long row in one card does not make it wider than the other.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(sectionCardHeader(title, symbol, column));
    // The boxes are created without a parent; from here the column owns them.
    box->setParent(column);
    // Added after the caller's rows, so that the spare height falls below them. A row added to the
    // box after card() has run would land under this stretch.
    box->column()->addStretch(1);
    stack->addWidget(box, 1);
    return column;
}

// A setting row with a switch bound to a Boolean setting, between two inset dividers.
struct SwitchRow {
    const char* title;
    const char* detail;
    const char* accessibleTitle; // the switch's own title, read by assistive technology
    // The getter, setter and change signal have to belong to the same setting: the switch reads
    // with the first, writes with the second and is refreshed by the third.
    bool (AppSettings::*get)() const;
    void (AppSettings::*set)(bool);
    void (AppSettings::*changed)(bool);
};

VellinToggle* addSwitchRow(QVBoxLayout* rows, QWidget* box, AppSettings& settings, const SwitchRow& row) {
    // Copied out of `row` because the callers pass a temporary, which is gone by the time the
    // binding runs. Only the settings object is held by reference.
    const auto get = row.get;
    const auto set = row.set;
    auto* t = new VellinToggle(QString::fromUtf8(row.accessibleTitle),
                               Binding<bool>{[&settings, get] { return (settings.*get)(); },
                                             [&settings, set](bool on) { (settings.*set)(on); }},
                               Theme::vellin());
    syncOn(settings, row.changed, t);
    rows->addWidget(insetDivider(box));
    rows->addWidget(settingRow(QString::fromUtf8(row.title), QString::fromUtf8(row.detail), t, box));
    rows->addWidget(insetDivider(box));
    return t;
}

SettingsPillButton* maintenanceButton(const QString& title, const QString& symbol, SettingsPillButtonStyle::Tone tone,
                                      QWidget* parent) {
    return new SettingsPillButton(ZfButtonLabel{title, std::nullopt, symbol}, {tone, false, true}, parent);
}

} // namespace

// The cards must be built before refreshNotice(), which uses the notice label that
// buildStartupCard() creates.
GeneralTab::GeneralTab(SettingsContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(buildStartupCard(), 1);
    row->addWidget(buildHistoryCard(), 1);
    refreshNotice();
}

QWidget* GeneralTab::buildStartupCard() {
    AppSettings& settings = context_.settings;
    LoginItem& login = context_.login;
    auto* box = new SettingsCard;
    // Keeps the box itself; the function returns the column that holds both header and box.
    startupBox_ = box;
    QVBoxLayout* rows = box->column();

    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    loginItems_ = new SymbolPillButton(QStringLiteral("arrow.up.right"), 10, QFont::DemiBold,
                                       {SettingsPillButtonStyle::Tone::neutral, true, false}, controls);
    loginItems_->setToolTip(QStringLiteral("Open ") + PlatformWords::loginItemsName() + QStringLiteral(" in ") +
                            PlatformWords::settingsPlace());
    loginItems_->setAccessibleName(QStringLiteral("Open ") + PlatformWords::loginItemsName());
    loginItems_->setVisible(SystemSettingsPane::canOpen()); // nothing on this desktop would open it
    connect(loginItems_, &QAbstractButton::clicked, this, [] { SystemSettingsPane::loginItems.open(); });
    // The switch shows what the login item reports after each change, not what was asked for.
    launch_ = new VellinToggle(QStringLiteral("Launch at login"),
                               Binding<bool>{[&login] { return login.isEnabled(); }, [&login](bool on) { login.set(on); }},
                               Theme::vellin(), controls);
    line->addWidget(loginItems_, 0, Qt::AlignVCenter);
    line->addWidget(launch_, 0, Qt::AlignVCenter);
    rows->addWidget(settingRow(QStringLiteral("Launch at login"), std::nullopt, controls, box));
    // The toggle is the receiver, so the connection ends with it. It reads isEnabled() again,
    // which also puts the switch back if the login item reports another state than the one asked
    // for.
    connect(&login, &LoginItem::isEnabledChanged, launch_, &VellinToggle::sync);

    // Starts empty; the constructor's call to refreshNotice() gives it its first text and
    // visibility.
    notice_ = new WrappingText(QString(), Theme::micro(), Theme::attention());
    rows->addWidget(padded(notice_, 12, 0, 12, 8, box));
    connect(&login, &LoginItem::noticeChanged, this, &GeneralTab::refreshNotice);

    hideIcon_ = addSwitchRow(rows, box, settings,
                             {"Hide idle menu icon", "Show icon only on activity", "Hide icon when no activity is reported",
                              &AppSettings::hideIcon, &AppSettings::setHideIcon, &AppSettings::hideIconChanged});
    // The slider works on the setting's own scale, 0 to 100, so neither side of the binding
    // converts the value.
    opacity_ = new GlassSlider(QStringLiteral("Panel opacity"),
                               Binding<double>{[&settings] { return settings.frost(); },
                                               [&settings](double v) { settings.setFrost(v); }},
                               0, 100);
    opacity_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    syncOn(settings, &AppSettings::frostChanged, opacity_);
    rows->addWidget(padded(opacity_, 12, 10, 12, 10, box));
    return card(QStringLiteral("Startup & appearance"), QStringLiteral("sparkles"), box, this);
}

QWidget* GeneralTab::buildHistoryCard() {
    AppSettings& settings = context_.settings;
    auto* box = new SettingsCard;
    historyBox_ = box;
    QVBoxLayout* rows = box->column();

    auto* keep = new QWidget(box);
    auto* stack = new QVBoxLayout(keep);
    stack->setContentsMargins(12, 9, 12, 9);
    stack->setSpacing(7);
    stack->addWidget(new TextLabel(QStringLiteral("Keep history"), Theme::labelStrong(), Theme::textPrimary(), keep));
    // While the length the user chose is not known, no length shows as chosen and the notice below
    // says why nothing is removed; picking any length, the default included, ends that. No key alone
    // picks one then: the arrows only move the ring, and Space or Return picks the ringed length.
    history_ = new GlassSegmentedPicker<qint64>(
        QStringLiteral("Keep history"),
        Binding<qint64>{[&settings] { return settings.pruneHeld() ? kNoChosenLength : settings.historyDays(); },
                        [&settings](qint64 d) { settings.setHistoryDays(d); }},
        historyLengthOptions(), keep);
    syncOn(settings, &AppSettings::historyDaysChanged, history_);
    // The picker's value depends on the hold as well as on the days, so it needs both signals.
    // With 30 days stored and a hold in force it reads kNoChosenLength; when the hold ends and the
    // days are still 30, this signal is the one that brings the 30d choice back.
    syncOn(settings, &AppSettings::pruneHeldChanged, history_);
    stack->addWidget(history_, 0, Qt::AlignLeft);
    holdNotice_ = new WrappingText(QString(), Theme::micro(), Theme::attention(), keep);
    holdNotice_->setObjectName(QStringLiteral("historyHoldNotice"));
    stack->addWidget(holdNotice_);
    rows->addWidget(keep);
    // Reads the notice afresh at each call. `settings` is itself a reference, so the capture
    // refers to the settings object and not to a local of this function, and stays valid after the
    // function returns.
    const auto showHold = [this, &settings] {
        const std::optional<QString> notice = settings.pruneHoldNotice();
        holdNotice_->setText(notice.value_or(QString()));
        holdNotice_->setVisible(notice.has_value());
    };
    // The signal reports later changes only, so the present state is shown by hand once.
    showHold();
    connect(&settings, &AppSettings::pruneHeldChanged, holdNotice_, showHold);

    speakerGuard_ = addSwitchRow(rows, box, settings,
                                 {"Speaker guard", "Keep output alerts audible", "Speaker guard",
                                  &AppSettings::speakerGuard, &AppSettings::setSpeakerGuard,
                                  &AppSettings::speakerGuardChanged});

    auto* buttons = new QWidget(box);
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Equal stretch on both columns, together with the ignored width hints set on the buttons
    // below, gives every button the same width whatever its title.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    using Tone = SettingsPillButtonStyle::Tone;
    dataFolder_ = maintenanceButton(QStringLiteral("Data Folder"), QStringLiteral("folder"), Tone::neutral, buttons);
    reconnect_ = maintenanceButton(QStringLiteral("Reconnect"), QStringLiteral("arrow.clockwise"), Tone::neutral, buttons);
    reset_ = maintenanceButton(QStringLiteral("Reset Alerts…"), QStringLiteral("arrow.counterclockwise"), Tone::neutral,
                               buttons);
    quit_ = maintenanceButton(QStringLiteral("Quit"), QStringLiteral("power"), Tone::danger, buttons);
    // Nothing on this desktop would open the folder: the button is left out and the others fill the
    // grid row by row as before.
    const QUrl dataFolder = QUrl::fromLocalFile(context_.store.directory());
    // Asked once, while the card is built: a handler for folders that is installed later does not
    // bring the button back in this tab. This has to come before the loop that fills the grid,
    // which skips hidden buttons.
    dataFolder_->setVisible(DesktopOpener::system().canOpen(dataFolder));
    int cell = 0;
    for (SettingsPillButton* b : {dataFolder_, reconnect_, reset_, quit_}) {
        // isHidden() reflects the setVisible(false) above. isVisible() would not do here, since it
        // is false for all four until the panel itself is on screen.
        if (b->isHidden()) continue;
        // Two cells to a row. With all four buttons Quit is cell 3 and goes to row 1, column 1;
        // without the data folder Reconnect takes cell 0, Reset cell 1, and Quit becomes cell 2,
        // at row 1, column 0.
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
    }
    for (QWidget* b : {static_cast<QWidget*>(dataFolder_), static_cast<QWidget*>(reconnect_),
                       static_cast<QWidget*>(reset_), static_cast<QWidget*>(quit_)})
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rows->addWidget(buttons);

    // The URL is captured by value, so the click opens the same folder that was tested above.
    connect(dataFolder_, &QAbstractButton::clicked, this,
            [dataFolder] { DesktopOpener::system().open(dataFolder); });
    connect(reconnect_, &QAbstractButton::clicked, this, [this] { context_.model.reconnectSensors(); });
    // Only asks: the panel's confirmation does the reset.
    connect(reset_, &QAbstractButton::clicked, this, [this] { context_.state.setConfirmReset(true); });
    // The context's quit handler is looked up at the click, so one set after the tab was built is
    // still used. Without one, the application's event loop is ended directly.
    connect(quit_, &QAbstractButton::clicked, this, [this] {
        if (context_.quit) context_.quit();
        else QCoreApplication::quit();
    });
    return card(QStringLiteral("History & maintenance"), QStringLiteral("clock.arrow.circlepath"), box, this);
}

// Runs once from the constructor and again on each noticeChanged; it takes the text from the login
// item, so it needs no argument from the signal.
void GeneralTab::refreshNotice() {
    const std::optional<QString> notice = context_.login.notice();
    notice_->setText(notice.value_or(QString()));
    // Hides the widget around the text rather than the text alone, so that the padding takes no
    // height in the card while there is no notice.
    notice_->parentWidget()->setVisible(notice.has_value());
}

} // namespace kv
