#pragma once
// The one object the application talks to for the whole life of the process: it owns the settings,
// builds the history store and the activity model on first use, runs the status item, hosts the glass
// panels and the two windows, and starts and stops the model. It holds no activity logic of its own.
#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "platform/DefaultsStore.h"
#include "platform/Scheduler.h"
#include "records/Sensor.h"
#include "shell/AlertQueue.h"
#include "shell/PanelDismissWatch.h"
#include "shell/ShellContent.h"
#include "shell/StatusItemHost.h"
#include "updater/UpdateManager.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QWidget>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


namespace kv {

class AlertStackView;
class Compositor;
class EventStore;
class FloatingPillView;
class OverlayPanel;
class Screens;
class TerminationSignals;
class WindowStacking;

class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // What the status item shows.
    struct StatusSnapshot {
        std::vector<Sensor> active; // in use, in the model's sensor order
        bool showMark = false;
        bool dark = false;          // the button's appearance is dark
        bool limited = false;       // the sensor feed is not reporting
        bool visible = false;
        QString tooltip;
        bool operator==(const StatusSnapshot&) const = default;
    };

    // What the delegate is built from. Tests hand doubles; `system()` gives the real ones.
    struct Parts {
        std::unique_ptr<DefaultsStore> defaults;
        QString dataFolder; // the history's folder
        // The model's monitors and services, asked for when the model is first read.
        std::function<AppModel::Parts(DefaultsStore&)> modelParts;
        Clock* clock = &Clock::system();
        Scheduler* scheduler = &Scheduler::main();
        std::function<std::unique_ptr<StatusItemHost>()> makeStatusItem;
        std::unique_ptr<PanelDismissWatch> dismissWatch;
        Screens* screens = nullptr;
        // Whether windows may be translucent; the X server's compositor selection when empty.
        const Compositor* compositor = nullptr;
        // Raises the overlays and keeps them on top; the X server's when empty.
        WindowStacking* stacking = nullptr;
        ShellContent content = ShellContent::standard();
        // Catches SIGTERM, SIGINT and SIGHUP at start-up; tests of everything else leave it off.
        bool catchSignals = true;
        // Ends the event loop (a view's Quit and the signals).
        std::function<void()> quit;

        // This machine's: the user's defaults and data folder, the tray, the system's screens.
        // `logTool` is the sensor feed's tool.
        static Parts system(const QString& logTool = besideExecutable(QStringLiteral(KV_LOG_TOOL)));
    };

    explicit AppDelegate(Parts parts, QObject* parent = nullptr);
    ~AppDelegate() override;

    DefaultsStore& defaults() const { return *defaults_; }
    AppSettings& settings() { return settings_; }
    // Built on first read.
    EventStore& store();
    AppModel& model();
    AlertQueue& alerts() { return alerts_; }
    StatusItemHost* statusItem() const { return statusItem_.get(); }
    const std::optional<StatusSnapshot>& lastStatus() const { return lastStatus_; }

    // Start-up, on the event loop's first turn.
    void applicationDidFinishLaunching();
    // Termination, when the event loop is about to end.
    void applicationWillTerminate();
    // Another launch asked this instance to show itself.
    void applicationShouldHandleReopen();

    // The status item.
    void refreshStatus();
    void statusClicked(StatusItemHost::Click click);

    // Panels and windows.
    std::optional<QPointF> overviewTopLeft(QSizeF size) const;
    GlassPanelController& ensureMainPanel();
    GlassPanelController& ensureSettingsPanel();
    void showMain();
    void toggleSettings();
    void showAway();
    void closePanels();
    void installMonitors();
    void removeMonitors();
    void showHistory();
    void showConnections();

    // The floating pill and the alert panel follow the model and the queue: each is built on its
    // first showing, shown, re-fitted or hidden, and kept for the life of the process.
    void refreshPill();
    void positionPill();
    void refreshAlerts();
    // At the top right, clear of the status item's button and of an open glass panel.
    void positionAlerts();
    OverlayPanel* pill() const { return pill_; }
    FloatingPillView* pillHost() const { return pillHost_; }
    OverlayPanel* alertPanel() const { return alertPanel_; }
    AlertStackView* alertHost() const { return alertHost_; }

    GlassPanelController* mainPanel() const { return mainPanel_.get(); }
    GlassPanelController* settingsPanel() const { return settingsPanel_.get(); }
    GlassPanelController* awayPanel() const { return awayPanel_.get(); }
    QWidget* historyWindow() const { return historyWindow_.get(); }
    QWidget* connectionsWindow() const { return connectionsWindow_.data(); }
    bool monitorsInstalled() const { return clickMonitor_ || keyMonitor_; }

    // Window sizes and frame names.
    static constexpr QSize kHistorySize{672, 680};
    static constexpr QSize kHistoryMinimum{672, 440};
    static constexpr QSize kConnectionsSize{700, 480};
    static constexpr QSize kConnectionsMinimum{630, 400};
    static constexpr qreal kPanelCornerRadius = GlassPanelController::kCornerRadius;
    static constexpr int kSettingsLevel = 102;
    static constexpr Micros kAppearanceDebounce = Micros(80'000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeUpButton();
    void appearanceChanged(bool dark);
    StatusSnapshot snapshot();
    std::unique_ptr<GlassPanelController> makePanel(const ShellContent::PanelFactory& content);
    void setHighlighted(bool highlighted);
    void refreshLoginItem();
    bool isKeyPanel(const GlassPanelController* controller) const;
    bool pillWanted();
    // Raises the overlays, the pill below the alerts, and keeps them there, below the open glass panels.
    void restackOverlays();
    void glassPanelMoved();
    void windowWillClose(QObject* window);

    // Fields, in the order they are built.
    std::unique_ptr<DefaultsStore> defaults_;
    AppSettings settings_;
    QString dataFolder_;
    std::function<AppModel::Parts(DefaultsStore&)> modelParts_;
    Clock& clock_;
    Scheduler& scheduler_;
    Screens* screens_;
    ShellContent content_;
    std::function<void()> quit_;
    bool catchSignals_;
    std::function<std::unique_ptr<StatusItemHost>()> makeStatusItem_;
    std::unique_ptr<PanelDismissWatch> dismissWatch_;
    std::unique_ptr<EventStore> store_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<StatusItemHost> statusItem_;
    std::optional<StatusSnapshot> lastStatus_;
    ScopedTimer appearanceDebounce_;
    std::unique_ptr<GlassPanelController> mainPanel_;
    std::unique_ptr<GlassPanelController> settingsPanel_;
    std::unique_ptr<GlassPanelController> awayPanel_;
    std::unique_ptr<QWidget> historyWindow_;
    QPointer<QWidget> connectionsWindow_;
    AlertQueue alerts_;
    const Compositor* compositor_;
    std::unique_ptr<Compositor> ownCompositor_;
    WindowStacking* stacking_;
    std::unique_ptr<WindowStacking> ownStacking_;
    // Built on first showing; owned by the delegate, deleted with it.
    OverlayPanel* pill_ = nullptr;
    FloatingPillView* pillHost_ = nullptr;
    OverlayPanel* alertPanel_ = nullptr;
    AlertStackView* alertHost_ = nullptr;
    QList<QMetaObject::Connection> cancellables_;
    bool clickMonitor_ = false;
    bool keyMonitor_ = false;
    QMetaObject::Connection appearanceObservation_;
    std::unique_ptr<TerminationSignals> signals_;
    bool buttonTaken_ = false;
    bool launched_ = false;
};

} // namespace kv
