#pragma once
// The content of the main panel: the brand header with the sensor feed's status, a body that fits or
// scrolls (update banner, notices, the sensor and recent-activity sections, side by side when the
// panel is wide), and the dock with Away mode, "Inspect" and settings. It keeps nothing of its own:
// it reads the shared objects again whenever one of them changes.
#include "shell/MainPanelFooter.h"

#include <QWidget>

class QBoxLayout;

namespace kv {

class AppModel;
class AppSettings;
class Clock;
class EventStore;
class FitOrScrollBody;
class KestravineMark;
class NoticeRow;
class NotchDockBar;
class PanelViewport;
class RecentActivitySection;
class Scheduler;
class SensorActivitySection;
class StatusPill;
class UpdateBannerView;
class UpdateManager;
struct PanelEnvironment;

class MainPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePadding = 30;
    static constexpr int kHeaderSpacing = 9;
    static constexpr int kHeaderBottom = 8;
    static constexpr qreal kMarkSize = 26;
    static constexpr int kBodySpacing = 14;
    static constexpr int kBodyTop = 2;
    static constexpr int kBodyBottom = 18;
    static constexpr int kWideSpacing = 18;

    // Clock and scheduler drive the live rows; none: the kit's animation ports.
    MainPanelView(const PanelEnvironment& env, Clock* clock = nullptr, Scheduler* scheduler = nullptr,
                  QWidget* parent = nullptr);

    // Reads every shared object again.
    void refresh();

    static QFont titleFont();

    bool isWideLayout() const { return wide_; }
    StatusPill* statusPill() const { return status_; }
    UpdateBannerView* banner() const { return banner_; }
    NoticeRow* storageNotice() const { return storageNotice_; }
    NoticeRow* statusNotice() const { return statusNotice_; }
    FitOrScrollBody* body() const { return body_; }
    QWidget* bodyContent() const { return bodyContent_; }
    SensorActivitySection* sensorActivity() const { return sensors_; }
    RecentActivitySection* recentActivity() const { return recent_; }
    NotchDockBar* dock() const { return dock_; }
    const MainPanelFooter& footer() const { return footer_; }

private:
    void setWide(bool wide);

    AppModel& model_;
    EventStore& store_;
    AppSettings& settings_;
    UpdateManager& updates_;
    PanelViewport& viewport_;

    StatusPill* status_;
    UpdateBannerView* banner_;
    NoticeRow* storageNotice_;
    NoticeRow* statusNotice_;
    SensorActivitySection* sensors_;
    QWidget* rule_;
    RecentActivitySection* recent_;
    QBoxLayout* sections_;
    QWidget* bodyContent_;
    FitOrScrollBody* body_;
    NotchDockBar* dock_;
    MainPanelFooter footer_;
    bool wide_ = true;
    bool refreshing_ = false;
};

} // namespace kv
