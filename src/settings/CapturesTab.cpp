/*
 * Builds the Captures section and keeps it in step with the settings, the model and the view
 * state. The widgets are made once. After that, change signals lead to refresh(), which sets
 * visibility, texts and colours from the functions in CapturesLook, or to rebuildCoverageRows(),
 * which replaces the folder rows. Clicks do not update the widgets themselves: they change the
 * settings, the model or the view state, and the resulting signal brings the display up to date.
 */
#include "settings/CapturesTab.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "kit/ColorMath.h"
#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "records/PlainToolTip.h"
#include "settings/CapturesLook.h"
#include "settings/DisclosureHeader.h"
#include "settings/FileDialogFolderChooser.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsViewState.h"
#include "settings/SymbolTile.h"
#include "settings/TabPieces.h"
#include "settings/WrappingText.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {
namespace {

// Shared so that the section's buttons differ only in title and tone.
SettingsPillButton* pill(const QString& title, SettingsPillButtonStyle::Tone tone, QWidget* parent) {
    return new SettingsPillButton(ZfButtonLabel{title, std::nullopt, std::nullopt}, {tone, false, false}, parent);
}

// The folder paths are shown with the home folder of the user running the panel as "~".
QString home() { return QDir::homePath(); }

} // namespace

CapturesTab::CapturesTab(SettingsContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Both cards must be built before anything below runs: the connections and refresh() use the
    // widget pointers these calls fill in, without checking them.
    column->addWidget(buildWatchCard());
    column->addWidget(buildCoverageCard());
    column->addWidget(new WrappingText(
        QStringLiteral("Kestravine saves capture metadata. Some recordings are identified by filename and type."),
        Theme::caption(), Theme::textSecondary(), this));

    AppSettings& settings = context_.settings;
    AppModel& model = context_.model;
    syncOn(settings, &AppSettings::watchHomeForCapturesChanged, homeToggle_);
    syncOn(settings, &AppSettings::screenshotAlertsChanged, alertToggle_);
    connect(&settings, &AppSettings::watchHomeForCapturesChanged, this, &CapturesTab::refresh);
    connect(&settings, &AppSettings::screenshotFolderChanged, this, &CapturesTab::refresh);
    connect(&model, &AppModel::captureRootChanged, this, &CapturesTab::refresh);
    connect(&model, &AppModel::captureStreamRunningChanged, this, &CapturesTab::refresh);
    connect(&model, &AppModel::captureProblemChanged, this, &CapturesTab::refresh);
    // Only this signal replaces the folder rows. The others go to refresh(), which leaves the rows
    // alone, so a change of status or opening the list does not recreate them.
    connect(&model, &AppModel::captureCoverageChanged, this, &CapturesTab::rebuildCoverageRows);
    connect(&context_.state, &SettingsViewState::showCoverageChanged, this, &CapturesTab::refresh);
    // No signal has fired yet, so both steps run once by hand to fill the section from the current
    // state.
    rebuildCoverageRows();
    refresh();
}

// Defined here, where FileDialogFolderChooser is a complete type: destroying a unique_ptr needs
// the full type of what it owns.
CapturesTab::~CapturesTab() = default;

QWidget* CapturesTab::buildWatchCard() {
    AppSettings& settings = context_.settings;
    auto* card = new SettingsCard(this);
    QVBoxLayout* rows = card->column();

    // The closures refer to the settings object itself, so it must outlive the toggle. Switching
    // this on also hides the folder row, by way of the change signal and refresh().
    homeToggle_ = new VellinToggle(QStringLiteral("Watch my home folder and its subfolders"),
                                   Binding<bool>{[&settings] { return settings.watchHomeForCaptures(); },
                                                 [&settings](bool on) { settings.setWatchHomeForCaptures(on); }},
                                   Theme::vellin());
    rows->addWidget(settingRow(QStringLiteral("Watch home folder and subfolders"),
                               QStringLiteral("Detect saved screenshots and screen recordings"), homeToggle_, card));

    // Kept in a field because refresh() hides it together with the folder row; otherwise a line
    // would remain with nothing under it.
    folderDivider_ = insetDivider(card);
    rows->addWidget(folderDivider_);
    rows->addWidget(buildFolderRow(card));

    alertToggle_ = new VellinToggle(QStringLiteral("Alert when a capture file is detected"),
                                    Binding<bool>{[&settings] { return settings.screenshotAlerts(); },
                                                  [&settings](bool on) { settings.setScreenshotAlerts(on); }},
                                    Theme::vellin());
    alertDivider_ = insetDivider(card);
    rows->addWidget(alertDivider_);
    // The whole row is kept, not just its toggle, so that refresh() can hide the texts along with
    // the switch.
    alertRow_ = settingRow(QStringLiteral("Alert on saved capture"),
                           QStringLiteral("Screenshots play a quiet sound; recordings are silent"), alertToggle_, card);
    rows->addWidget(alertRow_);
    return card;
}

QWidget* CapturesTab::buildFolderRow(QWidget* parent) {
    folderRow_ = new QWidget(parent);
    auto* line = new QHBoxLayout(folderRow_);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(8);
    line->addWidget(new SymbolTile(QStringLiteral("folder"), {24, 6, 12}, Theme::vellin(),
                                   withAlpha(Theme::vellin(), 0.12), folderRow_));
    folderCaption_ = new TextLabel(QString(), Theme::caption(), Theme::textSecondary(), TextLabel::Squeeze::ToEllipsis, folderRow_);
    // Cutting in the middle keeps both the start of a long path and the name of its last folder
    // readable.
    folderCaption_->setElideMode(Qt::ElideMiddle);
    folderCaption_->setAntialiased(false);
    // With its width hint ignored, a long path cannot widen the row: the caption takes what the
    // icon and the buttons leave over and shortens its text to fit.
    folderCaption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(folderCaption_, 1);
    stop_ = pill(QStringLiteral("Stop"), SettingsPillButtonStyle::Tone::danger, folderRow_);
    choose_ = pill(QStringLiteral("Choose Folder…"), SettingsPillButtonStyle::Tone::neutral, folderRow_);
    line->addWidget(stop_);
    line->addWidget(choose_);
    // An empty path is the stored form of "no folder chosen". Once the setting reports the change,
    // refresh() shows "No folder selected" and hides this button.
    connect(stop_, &QAbstractButton::clicked, this, [this] { context_.settings.setScreenshotFolder(QString()); });
    connect(choose_, &QAbstractButton::clicked, this, &CapturesTab::chooseScreenshotFolder);
    return folderRow_;
}

SettingsCard* CapturesTab::buildCoverageCard() {
    coverageCard_ = new SettingsCard(this);
    QVBoxLayout* body = coverageCard_->column();
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(9);

    status_ = new TextLabel(QString(), Theme::labelStrong(), Theme::vellin(), coverageCard_);
    body->addWidget(status_);
    problem_ = new WrappingText(QString(), Theme::caption(), Theme::attention(), coverageCard_);
    body->addWidget(problem_);
    restart_ = pill(QStringLiteral("Restart Capture Monitoring"), SettingsPillButtonStyle::Tone::neutral, coverageCard_);
    body->addWidget(restart_, 0, Qt::AlignLeft);
    connect(restart_, &QAbstractButton::clicked, this,
            [this] { context_.model.configureCaptureMonitor(std::nullopt, std::nullopt, true); });

    SettingsViewState& state = context_.state;
    // The header only flips showCoverage in the view state. The list opens or closes when
    // showCoverageChanged reaches refresh(), so the state and the list cannot drift apart through
    // this control.
    disclosure_ = new DisclosureHeader(
        QStringLiteral("Folder coverage"),
        Binding<bool>{[&state] { return state.showCoverage(); }, [&state](bool on) { state.setShowCoverage(on); }},
        coverageCard_);
    body->addWidget(disclosure_);

    coverageList_ = new QWidget(coverageCard_);
    auto* list = new QVBoxLayout(coverageList_);
    list->setContentsMargins(0, 7, 0, 0);
    list->setSpacing(7);
    list->addWidget(new WrappingText(
        QStringLiteral("Each check applies to the named folder. Protected subfolders can have different access."),
        Theme::caption(), Theme::textSecondary(), coverageList_));
    // The folder rows get a layout of their own inside the list, so a rebuild can empty it
    // completely without removing the explanatory text above.
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(7);
    list->addLayout(rowsColumn_);
    body->addWidget(coverageList_);
    return coverageCard_;
}

void CapturesTab::refresh() {
    const AppSettings& settings = context_.settings;
    const AppModel& model = context_.model;
    // The model's root decides about the alert row and the coverage card, while the two settings
    // decide about the folder row. With the home folder watched and a root present, for example,
    // the folder row is hidden and the other two are shown.
    const CapturesVisibility shown = capturesVisibility(settings.watchHomeForCaptures(), settings.screenshotFolder(),
                                                        model.captureRoot().has_value(),
                                                        model.captureProblem().has_value());

    // Each divider goes with the row below it.
    folderDivider_->setVisible(shown.folderRow);
    folderRow_->setVisible(shown.folderRow);
    alertDivider_->setVisible(shown.alertRow);
    alertRow_->setVisible(shown.alertRow);
    const ColoredText caption = kv::folderCaption(settings.screenshotFolder(), home());
    folderCaption_->setText(caption.text);
    folderCaption_->setColor(caption.color);
    // The tooltip carries the full path, as the caption may be abbreviated with "~" and cut in the
    // middle.
    folderCaption_->setToolTip(plainToolTip(settings.screenshotFolder()));
    stop_->setVisible(shown.stopButton);

    coverageCard_->setVisible(shown.coverageCard);
    const CaptureStatusLook status = captureStatusLook(model.captureStreamRunning());
    status_->setText(status.text);
    status_->setColor(status.color);
    // The symbol gets the same colour as the text, so both change together when the watch starts
    // or stops.
    status_->setLead({status.symbol, 12, QFont::DemiBold, status.color, 6});
    // Without a problem the text is emptied as well as hidden, so no old message stays behind in
    // the label.
    problem_->setText(model.captureProblem().value_or(QString()));
    problem_->setVisible(shown.problem);
    restart_->setVisible(shown.problem);
    // The open state may have been changed elsewhere, so the header reads its binding again before
    // the list follows the same value.
    disclosure_->sync();
    coverageList_->setVisible(context_.state.showCoverage());
}

void CapturesTab::rebuildCoverageRows() {
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The qualification is needed: inside this class the plain name finds the member
    // coverageRows(), which takes no arguments and hides the function from CapturesLook.
    for (const CoverageRow& entry : kv::coverageRows(context_.model.captureCoverage(), home())) {
        auto* row = new QWidget(coverageList_);
        // The full path identifies the row; the shown path is only for reading.
        row->setObjectName(entry.path);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        auto* path = new TextLabel(entry.shownPath, Theme::labelStrong(), Theme::textPrimary(), TextLabel::Squeeze::ToEllipsis, row);
        path->setElideMode(Qt::ElideMiddle);
        path->setAntialiased(false);
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        path->setToolTip(plainToolTip(entry.path));
        texts->addWidget(path);
        texts->addWidget(new TextLabel(entry.access.text, Theme::caption(), entry.access.color, row));
        line->addLayout(texts, 1);
        auto* check = pill(QStringLiteral("Check Access"), SettingsPillButtonStyle::Tone::neutral, row);
        // The path is copied into the closure because `entry` lives only as long as this loop.
        connect(check, &QAbstractButton::clicked, this, [this, p = entry.path] { checkAccess(p); });
        line->addWidget(check, 0, Qt::AlignVCenter);
        rowsColumn_->addWidget(row);
    }
}

QList<QWidget*> CapturesTab::coverageRows() const {
    QList<QWidget*> rows;
    // Reads the rows back from the layout, so the result follows the order on screen, which is by
    // code point of the full path.
    for (int i = 0; i < rowsColumn_->count(); ++i)
        if (QWidget* w = rowsColumn_->itemAt(i)->widget()) rows.append(w);
    return rows;
}

void CapturesTab::checkAccess(const QString& path) {
    // A path that is not in the model's current coverage is ignored, so a check is only ever
    // requested for a folder the model still covers.
    if (!context_.model.captureCoverage().contains(path)) return;
    context_.model.checkCaptureAccess(path);
}

// A chooser supplied by the context takes precedence and stays owned by others. Otherwise the tab
// makes its own on first use and keeps it for later calls, so the returned reference must not
// outlive the tab.
FolderChooser& CapturesTab::chooser() {
    if (context_.folderChooser) return *context_.folderChooser;
    if (!ownChooser_) ownChooser_ = std::make_unique<FileDialogFolderChooser>();
    return *ownChooser_;
}

// Calls the free function of the same name; without `kv::` the name would find this member again.
void CapturesTab::chooseScreenshotFolder() { kv::chooseScreenshotFolder(context_.settings, chooser(), this); }

} // namespace kv
