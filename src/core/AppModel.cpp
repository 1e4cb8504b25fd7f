// The activity model's building, start, shutdown, sleep and wake.
#include "core/AppModel.h"

#include "core/AppInfo.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/SystemSettingsPane.h"
#include "platform/DataFolders.h"
#include "platform/UserFolders.h"
#include "platform/SoundPlayer.h"
#include "platform/ProcessTable.h"
#include "updater/UpdateManager.h"

namespace kv {

namespace {

template <typename T>
std::unique_ptr<T> required(std::unique_ptr<T> p) {
    Q_ASSERT(p);
    return p;
}

} // namespace

AppModel::AppModel(AppSettings& settings, EventStore& store, Parts parts, QObject* parent)
    : QObject(parent),
      settings_(settings),
      store_(store),
      clock_(*parts.clock),
      scheduler_(*parts.scheduler),
      login_(std::make_unique<LoginItem>(required(std::move(parts.loginService)))),
      updates_(required(std::move(parts.updates))),
      sensors_(required(std::move(parts.sensors))),
      captureMonitor_(required(std::move(parts.captureMonitor))),
      lid_(required(std::move(parts.lid))),
      input_(required(std::move(parts.input))),
      power_(required(std::move(parts.power))),
      usb_(required(std::move(parts.usb))),
      speaker_(required(std::move(parts.speaker))),
      systemEvents_(required(std::move(parts.systemEvents))),
      processes_(parts.processes ? *parts.processes : ProcessTable::system()),
      appName_(parts.appName ? std::move(parts.appName) : std::function<QString(const QString&)>(&AppInfo::name)),
      openInputSettings_(parts.openInputSettings ? std::move(parts.openInputSettings)
                                                 : std::function<void()>([] { SystemSettingsPane::input.open(); })),
      screenshotSound_(std::move(parts.screenshotSound)),
      home_(parts.home.isEmpty() ? homeFolder() : parts.home),
      userDirsFile_(parts.userDirsFile.isEmpty() ? userDirsFile() : parts.userDirsFile),
      pillExpiry_(parts.scheduler),
      pruneTimer_(parts.scheduler) {
    // Pill settings and muted apps: any change re-evaluates the pills on a later turn of the main loop,
    // when every property already holds its new value.
    const auto pillSettingsChanged = [this] {
        scheduler_.after(Micros(0), [this] {
            schedulePillExpiry();
            activeChange();
        }, this);
    };
    connect(&settings_, &AppSettings::mutedPillDurationChanged, this, pillSettingsChanged);
    connect(&settings_, &AppSettings::unmutedPillDurationChanged, this, pillSettingsChanged);
    connect(&store_, &EventStore::trustedChanged, this, pillSettingsChanged);
}

AppModel::~AppModel() {
    // Members are released in reverse order, so the sources outlive the session state: unhook them first.
    sensors_->onSnapshot = nullptr;
    sensors_->onDisconnect = nullptr;
    captureMonitor_->onEvents = nullptr;
    captureMonitor_->onAccess = nullptr;
    captureMonitor_->onProblem = nullptr;
    power_->onChange = nullptr;
    usb_->onDisk = nullptr;
    lid_->onEvent = nullptr;
    input_->onActivity = nullptr;
    forgetSystemEvents();
}

void AppModel::forgetSystemEvents() {
    systemEvents_->onLock = nullptr;
    systemEvents_->onUnlock = nullptr;
    systemEvents_->onWillSleep = nullptr;
    systemEvents_->onDidWake = nullptr;
}

void AppModel::start() {
    if (started_ || shutDown_) return;
    started_ = true;

    // Sensor feed.
    sensors_->onSnapshot = [this](const Snapshot& snapshot, Date date) { handleSnapshot(snapshot, date); };
    sensors_->onDisconnect = [this] { pauseSensorHistory(MonitorStatus::reconnecting, clock_.now()); };
    sensors_->start();

    // Capture watcher, its first root, and the root following the two capture settings. The handlers
    // pass the value they receive.
    connectCaptureWatcher();
    configureCaptureMonitor(std::nullopt, std::nullopt, false);
    follow(&AppSettings::screenshotFolderChanged, [this](const QString& folder) {
        configureCaptureMonitor(folder, settings_.watchHomeForCaptures(), false);
    });
    follow(&AppSettings::watchHomeForCapturesChanged, [this](bool home) {
        configureCaptureMonitor(settings_.screenshotFolder(), home, false);
    });

    // Away toggles: the monitors follow on the next turn of the main loop.
    const auto awayToggled = [this] { later([this] { updateAwayMonitors(); }); };
    follow(&AppSettings::awayModeChanged, awayToggled);
    follow(&AppSettings::trackLidChanged, awayToggled);
    follow(&AppSettings::trackKeyboardChanged, awayToggled);
    follow(&AppSettings::trackPointerChanged, awayToggled);
    follow(&AppSettings::trackPowerChanged, awayToggled);
    follow(&AppSettings::trackUSBChanged, awayToggled);
    connectAwayMonitors();

    // Speaker guard.
    if (settings_.speakerGuard()) speaker_->start();
    follow(&AppSettings::speakerGuardChanged, [this](bool on) {
        if (on) speaker_->start();
        else speaker_->stop();
    });

    // History length.
    follow(&AppSettings::historyDaysChanged, [this](qint64 days) { store_.prune(days, clock_.now()); });

    // Updates.
    updates_->configureAutomaticChecks(settings_.checkForUpdatesAutomatically());
    follow(&AppSettings::checkForUpdatesAutomaticallyChanged, [this](bool on) { updates_->configureAutomaticChecks(on); });

    // Screen lock, then sleep and wake. The source reports each on a later turn of the main loop.
    systemEvents_->onLock = [this] {
        refreshInputAccess();
        locked();
    };
    systemEvents_->onUnlock = [this] { unlocked(); };
    systemEvents_->onWillSleep = [this] { goingToSleep(); };
    systemEvents_->onDidWake = [this] { woke(); };
    systemEvents_->start();

    setInputAccessGranted(input_->hasAccess());
    prune();
    pruneTimer_.reset(scheduler_.every(kPruneInterval, [this] { prune(); }, this, kPruneTolerance));
}

void AppModel::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    sensors_->stop();
    captureMonitor_->stop();
    stopAwayMonitors();
    speaker_->stop();
    updates_->stop();
    pruneTimer_.cancel();
    systemEvents_->stop();
    forgetSystemEvents();
    // The settings no longer steer anything, so closing windows cannot start a monitor again.
    for (const QMetaObject::Connection& c : std::as_const(subscriptions_)) disconnect(c);
    subscriptions_.clear();
    pauseSensorHistory(MonitorStatus::waiting, clock_.now());
    store_.flush(true);
}

void AppModel::reconnectSensors() {
    sensors_->stop();
    pauseSensorHistory(MonitorStatus::waiting, clock_.now());
    sensors_->start();
}

void AppModel::goingToSleep() {
    sensors_->stop();
    stopAwayMonitors();
    pauseSensorHistory(MonitorStatus::waiting, clock_.now());
    // The system holds the suspend until this handler returns, so the history is written now rather
    // than handed to the writer thread, which might not run before the machine sleeps.
    store_.flush(true);
}

void AppModel::woke() {
    sensors_->start();
    updateAwayMonitors();
    prune();
}

void AppModel::prune() {
    // A history length nobody chose (the settings could not be read) never removes history.
    if (settings_.pruneHeld()) return;
    store_.prune(settings_.historyDays(), clock_.now());
}

void AppModel::setMonitorStatus(MonitorStatus status) {
    monitorStatus_ = status;
    emit monitorStatusChanged(status);
}

void AppModel::appendActive(ActiveUse use) {
    liveKeys_.insert(use.key);
    active_.append(std::move(use));
    emit activeChanged(active_);
}

void AppModel::reserveActive(qsizetype more) {
    active_.reserve(active_.size() + more);
    liveKeys_.reserve(liveKeys_.size() + more);
}

void AppModel::removeActive(qsizetype index) {
    liveKeys_.remove(active_.at(index).key);
    active_.removeAt(index);
    emit activeChanged(active_);
}

void AppModel::clearActive() {
    liveKeys_.clear();
    active_.clear();
    emit activeChanged(active_);
}

void AppModel::setHiddenPillSessions(QSet<QUuid> hidden) {
    hiddenPillSessions_ = std::move(hidden);
    emit hiddenPillSessionsChanged(hiddenPillSessions_);
}

void AppModel::setIsLocked(bool locked) {
    isLocked_ = locked;
    emit isLockedChanged(locked);
}

void AppModel::setInputAccessGranted(bool granted) {
    inputAccessGranted_ = granted;
    emit inputAccessGrantedChanged(granted);
}

void AppModel::setCaptureRoot(std::optional<QString> root) {
    captureRoot_ = std::move(root);
    emit captureRootChanged(captureRoot_);
}

void AppModel::setCaptureProblem(std::optional<QString> problem) {
    captureProblem_ = std::move(problem);
    emit captureProblemChanged(captureProblem_);
}

void AppModel::setCaptureCoverage(Coverage coverage) {
    captureCoverage_ = std::move(coverage);
    emit captureCoverageChanged(captureCoverage_);
}

void AppModel::setCaptureStreamRunning(bool running) {
    captureStreamRunning_ = running;
    emit captureStreamRunningChanged(running);
}

void AppModel::setAwayEvents(QList<WatchEvent> events) {
    awayEvents_ = std::move(events);
    emit awayEventsChanged(awayEvents_);
}

void AppModel::setAwayDuration(double seconds) {
    awayDuration_ = seconds;
    emit awayDurationChanged(seconds);
}

QString toString(AppModel::MonitorStatus s) {
    switch (s) {
    case AppModel::MonitorStatus::waiting: return QStringLiteral("waiting");
    case AppModel::MonitorStatus::reporting: return QStringLiteral("reporting");
    case AppModel::MonitorStatus::reconnecting: return QStringLiteral("reconnecting");
    case AppModel::MonitorStatus::limited: return QStringLiteral("limited");
    }
    return {};
}

} // namespace kv
