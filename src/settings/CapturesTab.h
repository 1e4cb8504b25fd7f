#pragma once
// The settings panel's Captures section: where saved screenshots and recordings are watched for (the
// whole home folder or one chosen folder), whether a new one alerts, and how the capture watch is
// doing: its status, its problem with a restart, and the access state of each covered folder.
//
// The section writes settings and leaves reconfiguring the watch to the model, so the alert row and
// the coverage card follow the model's published root, not the settings.
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace kv {

struct SettingsContext;
class DisclosureHeader;
class FolderChooser;
class SettingsCard;
class SettingsPillButton;
class TextLabel;
class VellinToggle;
class WrappingText;

class CapturesTab : public QWidget {
    Q_OBJECT
public:
    explicit CapturesTab(SettingsContext& context, QWidget* parent = nullptr);
    ~CapturesTab() override;

    // Runs the folder chooser and stores the chosen folder; cancelling changes nothing.
    void chooseScreenshotFolder();
    // Probes one listed folder again. A folder no longer in the coverage (a row of an earlier watch)
    // is not probed: its answer would add it to the current watch's list.
    void checkAccess(const QString& path);

    // The parts tests and renders reach.
    VellinToggle* homeToggle() const { return homeToggle_; }
    QWidget* folderRow() const { return folderRow_; }
    TextLabel* folderCaption() const { return folderCaption_; }
    SettingsPillButton* stopButton() const { return stop_; }
    SettingsPillButton* chooseButton() const { return choose_; }
    QWidget* alertRow() const { return alertRow_; }
    VellinToggle* alertToggle() const { return alertToggle_; }
    SettingsCard* coverageCard() const { return coverageCard_; }
    TextLabel* statusLabel() const { return status_; }
    WrappingText* problemText() const { return problem_; }
    SettingsPillButton* restartButton() const { return restart_; }
    DisclosureHeader* coverageDisclosure() const { return disclosure_; }
    QWidget* coverageList() const { return coverageList_; }
    // One widget per covered folder, in their order.
    QList<QWidget*> coverageRows() const;

private:
    QWidget* buildWatchCard();
    SettingsCard* buildCoverageCard();
    QWidget* buildFolderRow(QWidget* parent);
    // Shows and hides rows and cards, and refreshes the texts, from the settings and the model.
    void refresh();
    // Rebuilds the folder list from the coverage the model publishes now.
    void rebuildCoverageRows();
    FolderChooser& chooser();

    SettingsContext& context_;
    std::unique_ptr<FolderChooser> ownChooser_;
    VellinToggle* homeToggle_ = nullptr;
    QWidget* folderDivider_ = nullptr;
    QWidget* folderRow_ = nullptr;
    TextLabel* folderCaption_ = nullptr;
    SettingsPillButton* stop_ = nullptr;
    SettingsPillButton* choose_ = nullptr;
    QWidget* alertDivider_ = nullptr;
    QWidget* alertRow_ = nullptr;
    VellinToggle* alertToggle_ = nullptr;
    SettingsCard* coverageCard_ = nullptr;
    TextLabel* status_ = nullptr;
    WrappingText* problem_ = nullptr;
    SettingsPillButton* restart_ = nullptr;
    DisclosureHeader* disclosure_ = nullptr;
    QWidget* coverageList_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
};

} // namespace kv
