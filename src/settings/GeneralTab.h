#pragma once
// The settings panel's General section: two equally wide cards side by side whose boxes share the
// taller one's height. "Startup & appearance": launch at login (with a link to the system's login
// items and the login item's notice), hiding the idle menu icon and the panels' opacity. "History &
// maintenance": how long the history is kept, the speaker guard, and four buttons: open the data
// folder, reconnect the sensor feed, ask to reset the alert preferences, quit.
#include <QWidget>

#include <limits>

namespace kv {

struct SettingsContext;
class GlassSegmentedPickerBase;
class GlassSlider;
class SettingsPillButton;
class VellinToggle;
class WrappingText;

class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(SettingsContext& context, QWidget* parent = nullptr);

    // The parts tests and renders reach.
    SettingsPillButton* loginItemsButton() const { return loginItems_; }
    VellinToggle* launchToggle() const { return launch_; }
    WrappingText* noticeText() const { return notice_; }
    VellinToggle* hideIconToggle() const { return hideIcon_; }
    GlassSlider* opacitySlider() const { return opacity_; }
    GlassSegmentedPickerBase* historyPicker() const { return history_; }
    // Why nothing is removed from the history, shown under the picker while the length is not known.
    WrappingText* historyHoldNotice() const { return holdNotice_; }
    VellinToggle* speakerGuardToggle() const { return speakerGuard_; }
    SettingsPillButton* dataFolderButton() const { return dataFolder_; }
    SettingsPillButton* reconnectButton() const { return reconnect_; }
    SettingsPillButton* resetButton() const { return reset_; }
    SettingsPillButton* quitButton() const { return quit_; }
    // The two cards' boxes, left then right.
    QWidget* startupBox() const { return startupBox_; }
    QWidget* historyBox() const { return historyBox_; }

private:
    // What the picker reads while no history length is known: none of its choices.
    static constexpr qint64 kNoChosenLength = std::numeric_limits<qint64>::min();

    QWidget* buildStartupCard();
    QWidget* buildHistoryCard();
    void refreshNotice();

    SettingsContext& context_;
    SettingsPillButton* loginItems_ = nullptr;
    VellinToggle* launch_ = nullptr;
    WrappingText* notice_ = nullptr;
    VellinToggle* hideIcon_ = nullptr;
    GlassSlider* opacity_ = nullptr;
    GlassSegmentedPickerBase* history_ = nullptr;
    WrappingText* holdNotice_ = nullptr;
    VellinToggle* speakerGuard_ = nullptr;
    SettingsPillButton* dataFolder_ = nullptr;
    SettingsPillButton* reconnect_ = nullptr;
    SettingsPillButton* reset_ = nullptr;
    SettingsPillButton* quit_ = nullptr;
    QWidget* startupBox_ = nullptr;
    QWidget* historyBox_ = nullptr;
};

} // namespace kv
