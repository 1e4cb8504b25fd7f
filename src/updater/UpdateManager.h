#pragma once
// The application's updater: its published state, the daily automatic check schedule and the
// install and cancel entry points the panels use.
#include "platform/Clock.h"
#include "platform/DefaultsStore.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>
#include <variant>

namespace kv {

class UpdateManager : public QObject {
    Q_OBJECT
public:
    // The release a manifest offers.
    struct Release {
        QString version;
        qint64 bytes = 0;
        bool operator==(const Release&) const = default;
    };

    // The cases of the updater's state, each with its payload.
    struct Idle { bool operator==(const Idle&) const = default; };
    struct Checking { bool operator==(const Checking&) const = default; };
    struct UpToDate { Date date; bool operator==(const UpToDate&) const = default; };
    struct Available { Release release; bool operator==(const Available&) const = default; };
    struct Downloading { Release release; double progress = 0; bool operator==(const Downloading&) const = default; };
    struct Verifying { Release release; bool operator==(const Verifying&) const = default; };
    struct Installing { Release release; bool operator==(const Installing&) const = default; };
    struct ManualInstallOpened { Release release; bool operator==(const ManualInstallOpened&) const = default; };
    struct Error { QString message; bool operator==(const Error&) const = default; };
    using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Verifying, Installing,
                               ManualInstallOpened, Error>;

    // The release a state carries, if any.
    static std::optional<Release> releaseOf(const State& s);
    // Checking, downloading, verifying or installing.
    static bool isBusy(const State& s);

    static inline const QString kLastCheckKey = QStringLiteral("lastUpdateCheck");
    static constexpr Micros kFirstCheckDelay = std::chrono::seconds(15);
    static constexpr Micros kCheckInterval = std::chrono::seconds(86400);
    static constexpr Micros kCheckTolerance = std::chrono::seconds(3600);

    // `defaults` holds "lastUpdateCheck". Nothing is scheduled until configureAutomaticChecks.
    explicit UpdateManager(DefaultsStore& defaults, Clock& clock = Clock::system(),
                           Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    ~UpdateManager() override;

    const State& state() const { return state_; }
    void setState(State state);
    std::optional<QString> dismissedVersion() const { return dismissedVersion_; }
    void setDismissedVersion(std::optional<QString> version);

    // An offered release whose version the user has not dismissed.
    bool shouldShowBanner() const;

    // Replaces the automatic schedule: off, or a daily check plus a first one 15 s from now when the
    // last check is a day old or unknown.
    void configureAutomaticChecks(bool enabled);
    // Ends the automatic schedule and any download.
    void stop();

    // One check for a newer release.
    void checkForUpdates(bool manual);
    // Starts installing the release the state carries, unless the updater is busy.
    void installAvailableUpdate();
    // Cancels a running download; a started installation returns to offering its release.
    void cancelDownload();

signals:
    void stateChanged(const kv::UpdateManager::State& state);
    void dismissedVersionChanged(std::optional<QString> version);

private:
    void cancelSchedule();

    DefaultsStore& defaults_;
    Clock& clock_;
    Scheduler& scheduler_;
    State state_ = Idle{};
    std::optional<QString> dismissedVersion_;
    ScopedTimer initialCheckWork_;
    ScopedTimer periodicTimer_;
    std::optional<Release> activeRelease_;
};

} // namespace kv
