#include "updater/UpdateManager.h"

namespace kv {

UpdateManager::UpdateManager(DefaultsStore& defaults, Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), scheduler_(scheduler),
      initialCheckWork_(&scheduler), periodicTimer_(&scheduler) {}

UpdateManager::~UpdateManager() = default;

std::optional<UpdateManager::Release> UpdateManager::releaseOf(const State& s) {
    return std::visit([](const auto& c) -> std::optional<Release> {
        if constexpr (requires { c.release; }) return c.release;
        else return std::nullopt;
    }, s);
}

bool UpdateManager::isBusy(const State& s) {
    return std::holds_alternative<Checking>(s) || std::holds_alternative<Downloading>(s)
           || std::holds_alternative<Verifying>(s) || std::holds_alternative<Installing>(s);
}

void UpdateManager::setState(State state) {
    state_ = std::move(state);
    emit stateChanged(state_);
}

void UpdateManager::setDismissedVersion(std::optional<QString> version) {
    dismissedVersion_ = std::move(version);
    emit dismissedVersionChanged(dismissedVersion_);
}

bool UpdateManager::shouldShowBanner() const {
    const auto* offer = std::get_if<Available>(&state_);
    return offer && dismissedVersion_ != offer->release.version;
}

void UpdateManager::cancelSchedule() {
    initialCheckWork_.cancel();
    periodicTimer_.cancel();
}

void UpdateManager::configureAutomaticChecks(bool enabled) {
    cancelSchedule();
    if (!enabled) return;
    const DefaultValue last = defaults_.value(kLastCheckKey);
    const Date* lastDate = std::get_if<Date>(&last);
    if (!lastDate || clock_.now() - *lastDate >= kCheckInterval)
        initialCheckWork_.after(kFirstCheckDelay, [this] { checkForUpdates(false); }, this);
    periodicTimer_.reset(scheduler_.every(kCheckInterval, [this] { checkForUpdates(false); }, this, kCheckTolerance));
}

void UpdateManager::stop() {
    cancelSchedule();
    cancelDownload();
}

void UpdateManager::checkForUpdates(bool manual) {
    // Asking by hand brings back an offer the user dismissed earlier.
    if (manual) setDismissedVersion(std::nullopt);
    // The release manifest check is not part of this build; a check finds nothing new.
}

void UpdateManager::installAvailableUpdate() {
    const auto release = releaseOf(state_);
    if (!release || isBusy(state_)) return;
    activeRelease_ = release;
    setState(Downloading{*release, 0});
}

void UpdateManager::cancelDownload() {
    if (!activeRelease_) return;
    const Release release = *activeRelease_;
    activeRelease_.reset();
    setState(Available{release});
}

} // namespace kv
