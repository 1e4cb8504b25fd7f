#pragma once
// The software-update strip of the General section, on the card surface: an icon tile, the title with
// the installed version, the updater's status, the "Auto" switch for the daily check and the one action
// that fits the updater's state (Check Now, Install, Cancel, or a spinner while it is busy). After an
// update whose version could not start, the status tells that, and a dismiss button ends the notice.
#include "settings/UpdateStatus.h"

#include <QWidget>

class QAbstractButton;

namespace kv {

class AppSettings;
class DockPillButton;
class SettingsPillButton;
class SymbolPillButton;
class TextLabel;
class UpdateManager;
class BusyIndicator;
class UpdateSummary;
class VellinToggle;

class UpdatesBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 9;
    static constexpr int kSpacing = 10;
    static constexpr int kMinSpacer = 8;
    static constexpr int kTile = 26;
    static constexpr qreal kTileRadius = 7;
    static inline const QString kAutoHelp = QStringLiteral("Automatically check for updates once a day");

    UpdatesBar(AppSettings& settings, UpdateManager& updates, QWidget* parent = nullptr);

    // The control shown now, and its widget.
    UpdateControl control() const { return control_; }
    QWidget* controlWidget() const;
    UpdateSummary* summary() const { return summary_; }
    VellinToggle* autoToggle() const { return toggle_; }
    // The button that dismisses a rollback notice; shown only with one.
    QAbstractButton* dismissButton() const;
    QWidget* iconTile() const { return tile_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showControl(UpdateControl control);

    AppSettings& settings_;
    UpdateManager& updates_;
    QWidget* tile_;
    UpdateSummary* summary_;
    TextLabel* autoLabel_;
    VellinToggle* toggle_;
    SettingsPillButton* checkNow_;
    DockPillButton* install_ = nullptr;
    SettingsPillButton* cancel_;
    BusyIndicator* spinner_;
    SymbolPillButton* dismiss_;
    UpdateControl control_ = UpdateControl::checkNow;
};

} // namespace kv
