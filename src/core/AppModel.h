#pragma once
// The activity model: the one central object that turns what the monitors report into live sensor
// sessions, pill timing and history, and publishes the state every view reads. Main thread only.
//
// Its operations are spread over a few files: AppModel.cpp (building, start, shutdown, sleep and
// wake), SensorSessions.cpp (snapshots into sessions), PillTiming.cpp (which pills show and the one
// pill timer), ModelRequests.cpp (the views' queries, quitting an app, the input permission),
// AppModelCapture.cpp (the capture root, saved captures) and AppModelAway.cpp (lock, unlock, device
// events, input bursts and the away report).
#include "core/InputBurst.h"
#include "core/LoginItem.h"
#include "core/ModelPorts.h"
#include "core/SensorAlert.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemEvents.h"
#include "sources/SensorLogMonitor.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class AppSettings;
class DefaultsStore;
class EventStore;
class ProcessTable;
class UpdateManager;

class AppModel final : public QObject {
    Q_OBJECT
public:
    using Key = SensorLogMonitor::Key;
    using Snapshot = SensorLogMonitor::Snapshot;
    using Access = CaptureFileMonitor::Access;
    using Problem = CaptureFileMonitor::Problem;
    using Coverage = QMap<QString, Access>;

    // Health of the sensor feed.
    enum class MonitorStatus { waiting, reporting, reconnecting, limited };

    // One live sensor session.
    struct ActiveUse {
        Key key;
        QString appName;   // the app's display name when the session began
        Date start;        // date of the snapshot that first held the key
        QUuid eventID;     // the session's history event
        Uptime pillStart;  // monotonic time the session began: base of its pill deadline

        // The key's text form: the identity of the session.
        QString id() const { return key.id(); }
        bool operator==(const ActiveUse&) const = default;
    };

    // The live use of one app, built on demand from the live sessions.
    struct AppUse {
        QString bundleID;
        QString name;                 // app name of the app's first live session
        std::vector<Sensor> sensors;  // in the order of kAllSensors, each once
        Date start;                   // earliest start among the app's sessions

        QString id() const { return bundleID; }
        bool operator==(const AppUse&) const = default;
    };

    // What the model is built from: the clock, the timers, the monitors and the system services.
    struct Parts {
        Clock* clock = &Clock::system();
        Scheduler* scheduler = &Scheduler::main();
        std::unique_ptr<SensorFeed> sensors;
        std::unique_ptr<CaptureWatcher> captureMonitor;
        std::unique_ptr<LidWatch> lid;
        std::unique_ptr<InputWatch> input;
        std::unique_ptr<PowerWatch> power;
        std::unique_ptr<DriveWatch> usb;
        std::unique_ptr<Switchable> speaker;
        std::unique_ptr<SystemEvents> systemEvents;
        std::unique_ptr<LoginItemService> loginService; // behind the model's login item
        std::unique_ptr<UpdateManager> updates;
        ProcessTable* processes = nullptr;            // the real process table when empty
        std::function<QString(const QString&)> appName; // AppInfo::name when empty
        std::function<void()> openInputSettings;        // opens the input-permission settings page
        std::unique_ptr<SoundPlayer> screenshotSound;   // the theme's sound, made on first use, when empty
        QString home;                                   // the user's home folder when empty
        QString userDirsFile;                           // where the desktop names the user's folders; userDirsFile() when empty

        // The real monitors and services of this machine; `defaults` keeps the updater's state and
        // `logTool` is the executable the sensor feed runs.
        static Parts system(DefaultsStore& defaults, const QString& logTool = besideExecutable(QStringLiteral(KV_LOG_TOOL)));
    };

    // Every part must be present. Nothing runs before start(); the login item reads its status at once.
    AppModel(AppSettings& settings, EventStore& store, Parts parts, QObject* parent = nullptr);
    // Releases what the model holds: no monitor is stopped, no session ended, nothing written.
    ~AppModel() override;

    AppSettings& settings() const { return settings_; }
    EventStore& store() const { return store_; }
    // Whether the application starts at login; the shell refreshes it and hands it to the panels.
    LoginItem& login() const { return *login_; }
    UpdateManager& updates() const { return *updates_; }

    // Published state.
    MonitorStatus monitorStatus() const { return monitorStatus_; }
    const QList<ActiveUse>& active() const { return active_; }
    bool isLocked() const { return isLocked_; }
    bool inputAccessGranted() const { return inputAccessGranted_; }
    const std::optional<QString>& captureRoot() const { return captureRoot_; }
    const std::optional<QString>& captureProblem() const { return captureProblem_; }
    const Coverage& captureCoverage() const { return captureCoverage_; }
    bool captureStreamRunning() const { return captureStreamRunning_; }
    const QList<WatchEvent>& awayEvents() const { return awayEvents_; }
    double awayDuration() const { return awayDuration_; }

    // Callback slots, filled by the shell before start(); an empty slot is skipped.
    std::function<void()> openHistory;
    std::function<void()> openSettings;
    std::function<void()> openConnections;
    std::function<void()> openMain;
    std::function<void()> closeAway;
    // Live sessions, pill visibility or the monitor status may have changed.
    std::function<void()> onActiveChange;
    std::function<void()> onAwayReport;
    std::function<void(const SensorAlert&)> onAlert;

    // Connects monitors, subscriptions, system events and the hourly prune. Only the first call
    // counts; a model that was shut down is not started again.
    void start();
    // Stops everything and writes the history before it returns.
    void shutdown();
    // Restarts the sensor feed; live sessions end as interrupted.
    void reconnectSensors();
    // Asks the capture watcher to probe one folder; the answer updates the coverage.
    void checkCaptureAccess(const QString& path);
    // Chooses the folder the capture watcher watches and (re)starts it. An absent folder or home flag
    // is read from the settings; unless `force`, an unchanged root leaves the running watch alone.
    void configureCaptureMonitor(std::optional<QString> folder, std::optional<bool> home, bool force);

    // Pill timing.
    QList<ActiveUse> visiblePillUses() const;
    void hidePill(const QUuid& eventID);

    // Queries of the views.
    std::vector<Sensor> activeSensors() const;
    QList<AppUse> appsInUse() const;
    std::optional<ActiveUse> firstUse(Sensor sensor) const;
    // Asks every running instance of the app to quit. Nothing when all requests were sent, else the
    // sentence to show.
    std::optional<QString> requestQuitApp(const QString& bundleID) const;
    // Re-reads the input permission; a change restarts a running input monitor.
    void refreshInputAccess();
    // Asks for the input permission; opens the system's settings page when it is still missing.
    void requestInputAccess();

    // How long the grace before a vanished key's session ends, and the prune period.
    static constexpr Micros kEndGrace = std::chrono::seconds(2);
    static constexpr Micros kPruneInterval = std::chrono::seconds(3600);
    static constexpr Micros kPruneTolerance = std::chrono::seconds(300);
    // The newest capture events handed to the capture watcher when it starts.
    static constexpr qsizetype kRecentCaptures = 4096;
    static inline const QString kStreamFailed = QStringLiteral("The file event stream could not start.");

signals:
    void monitorStatusChanged(kv::AppModel::MonitorStatus status);
    void activeChanged(const QList<kv::AppModel::ActiveUse>& active);
    void isLockedChanged(bool locked);
    void inputAccessGrantedChanged(bool granted);
    // The event ids of live sessions whose pill is over or dismissed.
    void hiddenPillSessionsChanged(const QSet<QUuid>& hidden);
    void captureRootChanged(const std::optional<QString>& root);
    void captureProblemChanged(const std::optional<QString>& problem);
    void captureCoverageChanged(const kv::AppModel::Coverage& coverage);
    void captureStreamRunningChanged(bool running);
    void awayEventsChanged(const QList<kv::WatchEvent>& events);
    void awayDurationChanged(double seconds);

private:
    // A live session in its end grace.
    struct PendingEnd {
        Date date;      // date of the first snapshot that lacked the key; the session's end
        TimerId work;   // the grace timer that ends the session; cancelled by this handle
        std::uint64_t serial; // tells this grace apart from an earlier one of the same key
    };

    // Sessions.
    void updateSensorActivity(const Snapshot& snapshot, Date date);
    // A new session, its history entry and its alert; the caller times the pill.
    void begin(const Key& key, Date date);
    void finish(const Key& key, std::uint64_t serial);
    void pauseSensorHistory(MonitorStatus status, Date date);
    void handleSnapshot(const Snapshot& snapshot, Date date);

    // Pill timing.
    void schedulePillExpiry();
    // When the session's pill is over: its start plus the pill length its app's mute state asks for.
    Uptime pillDeadline(const ActiveUse& use) const;

    // Captures.
    void connectCaptureWatcher();
    void recordCapture(const CaptureFile& file);
    void accessReported(const QString& path, Access access);
    void problemReported(Problem problem);
    // The coverage entry of a folder: the path the watcher reports it under (links resolved).
    static QString coverageKey(const QString& folder);
    void playScreenshotSound();

    // Lock, sleep and the away monitors.
    void connectAwayMonitors();
    void locked();
    void unlocked();
    void goingToSleep();
    void woke();
    void updateAwayMonitors();
    void stopAwayMonitors();
    void recordDevice(DeviceKind kind, const QString& title, const QString& detail);
    void powerChanged(bool ac, std::optional<int> percent, std::optional<bool> charging);
    void inputActivity(DeviceKind kind, const QString& name, Date at);
    // Whether a report of this kind is recorded now: locked, Away mode on, the kind tracked.
    bool recordsAway(DeviceKind kind) const;
    // Runs `work` on a later turn of the main loop, as long as the model lives and is not shut down.
    void later(std::function<void()> work);
    // Follows a setting from start() until shutdown().
    template <typename Signal, typename Handler>
    void follow(Signal signal, Handler handler) {
        subscriptions_.append(connect(&settings_, signal, this, std::move(handler)));
    }
    void prune();
    void forgetSystemEvents();

    void setMonitorStatus(MonitorStatus status);
    void appendActive(ActiveUse use);
    // Room for `more` sessions to be appended.
    void reserveActive(qsizetype more);
    void removeActive(qsizetype index);
    void clearActive();
    void setHiddenPillSessions(QSet<QUuid> hidden);
    void setIsLocked(bool locked);
    void setInputAccessGranted(bool granted);
    void setCaptureRoot(std::optional<QString> root);
    void setCaptureProblem(std::optional<QString> problem);
    void setCaptureCoverage(Coverage coverage);
    void setCaptureStreamRunning(bool running);
    void setAwayEvents(QList<WatchEvent> events);
    void setAwayDuration(double seconds);
    void activeChange() const { if (onActiveChange) onActiveChange(); }

    AppSettings& settings_;
    EventStore& store_;
    Clock& clock_;
    Scheduler& scheduler_;
    std::unique_ptr<LoginItem> login_;
    std::unique_ptr<UpdateManager> updates_;
    std::unique_ptr<SensorFeed> sensors_;
    std::unique_ptr<CaptureWatcher> captureMonitor_;
    std::unique_ptr<LidWatch> lid_;
    std::unique_ptr<InputWatch> input_;
    std::unique_ptr<PowerWatch> power_;
    std::unique_ptr<DriveWatch> usb_;
    std::unique_ptr<Switchable> speaker_;
    std::unique_ptr<SystemEvents> systemEvents_;
    ProcessTable& processes_;
    std::function<QString(const QString&)> appName_;
    std::function<void()> openInputSettings_;
    std::unique_ptr<SoundPlayer> screenshotSound_;
    bool screenshotSoundMade_ = false;
    QString home_;
    QString userDirsFile_; // names the user's folders listed in the coverage when the whole home is watched

    MonitorStatus monitorStatus_ = MonitorStatus::waiting;
    QList<ActiveUse> active_;
    QSet<Key> liveKeys_; // the keys of `active_`, for lookups
    QSet<QUuid> hiddenPillSessions_;
    ScopedTimer pillExpiry_;
    bool isLocked_ = false;
    bool inputAccessGranted_ = false;
    std::optional<QString> captureRoot_;
    std::optional<QString> captureProblem_;
    // Whether `captureProblem_` is the watch limit's note, which goes once no folder is left unwatched.
    bool watchLimitShown_ = false;
    Coverage captureCoverage_;
    bool captureStreamRunning_ = false;
    std::optional<QString> configuredCaptureRoot_;
    QList<WatchEvent> awayEvents_;
    double awayDuration_ = 0;
    QHash<QString, InputBurst> bursts_; // open input bursts by kind and device label
    QHash<Key, PendingEnd> pendingEnds_;
    std::uint64_t graceSerial_ = 0;
    ScopedTimer pruneTimer_;
    std::optional<Date> lockStart_;
    bool lidRunning_ = false;
    bool inputRunning_ = false;
    bool powerRunning_ = false;
    bool usbRunning_ = false;
    QList<QMetaObject::Connection> subscriptions_; // the settings start() follows
    bool started_ = false;
    bool shutDown_ = false;
};

QString toString(AppModel::MonitorStatus s);

} // namespace kv
