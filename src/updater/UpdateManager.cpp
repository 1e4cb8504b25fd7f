#include "updater/UpdateManager.h"

#include "updater/DownloadFile.h"
#include "updater/HttpTransfer.h"

#include <QDir>

namespace kv {

UpdateManager::UpdateManager(DefaultsStore& defaults, Clock& clock, Scheduler& scheduler, Options options,
                             QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), scheduler_(scheduler), options_(std::move(options)),
      initialCheckWork_(&scheduler), periodicTimer_(&scheduler) {
    // A rolled-back version that the installed one has caught up with since tells nothing any more.
    const DefaultValue stored = defaults_.value(kRolledBackKey);
    const QString* version = std::get_if<QString>(&stored);
    if (version && isReleaseVersion(*version) && isNewer(*version, currentVersion())) rolledBackVersion_ = *version;
    else if (!std::holds_alternative<std::monostate>(stored)) defaults_.setValue(kRolledBackKey, std::monostate{});
}

UpdateManager::~UpdateManager() {
    // Every transfer is silenced and aborted before the objects its callbacks reach go away.
    for (HttpTransfer* t : findChildren<HttpTransfer*>(Qt::FindDirectChildrenOnly)) t->cancel();
    dropDownload(); // its caller goes away with the manager: nobody is told
}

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
    return offer && dismissedVersion_ != offer->release.version && !rollbackNotice();
}

void UpdateManager::setRolledBackVersion(std::optional<QString> version) {
    rolledBackVersion_ = std::move(version);
    defaults_.setValue(kRolledBackKey, rolledBackVersion_ ? DefaultValue(*rolledBackVersion_) : DefaultValue());
    emit rolledBackVersionChanged(rolledBackVersion_);
}

void UpdateManager::noteRolledBack(const QString& version) {
    if (isReleaseVersion(version) && isNewer(version, currentVersion())) setRolledBackVersion(version);
}

void UpdateManager::dismissRolledBack() {
    if (!rolledBackVersion_) return;
    const QString version = *rolledBackVersion_;
    setRolledBackVersion(std::nullopt);
    setDismissedVersion(version);
}

std::optional<QString> UpdateManager::rollbackNotice() const {
    if (!rolledBackVersion_) return std::nullopt;
    if (std::holds_alternative<Idle>(state_) || std::holds_alternative<UpToDate>(state_)) return rolledBackVersion_;
    const auto* offer = std::get_if<Available>(&state_);
    if (offer && !isNewer(offer->release.version, *rolledBackVersion_)) return rolledBackVersion_;
    return std::nullopt;
}

QUrl UpdateManager::releaseDownloadURL() const {
    return options_.downloadURL.isEmpty() ? downloadURL() : options_.downloadURL;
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
    // The scheduler holds the manager weakly: nothing fires once it is gone.
    if (!lastDate || clock_.now() - *lastDate >= kCheckInterval)
        initialCheckWork_.after(kFirstCheckDelay, [this] { checkForUpdates(false); }, this);
    periodicTimer_.reset(scheduler_.every(kCheckInterval, [this] { checkForUpdates(false); }, this, kCheckTolerance));
}

void UpdateManager::stop() {
    cancelSchedule();
    cancelDownload();
    if (!installStop_) return;
    // An installation past its download ends here: the worker drops what it unpacked or copied and its
    // folder; before the worker, the checksum fetches end and the folder goes now.
    installStop_->stop();
    if (!planRunning_ && !workFolder_.isEmpty()) {
        for (HttpTransfer* t : findChildren<HttpTransfer*>(Qt::FindDirectChildrenOnly)) t->cancel();
        QDir(workFolder_).removeRecursively();
        workFolder_.clear();
        workFolderHold_.reset();
    }
}

void UpdateManager::checkForUpdates(bool manual) {
    if (isBusy(state_)) return;
    const State previous = state_;
    // Asking by hand brings back an offer the user dismissed earlier.
    if (manual) setDismissedVersion(std::nullopt);
    setState(Checking{});
    fetchUpdateData(releaseManifestURL(), [this, manual, previous](const FetchResult& result) {
        finishCheck(manual, previous, result);
    });
}

void UpdateManager::finishCheck(bool manual, const State& previous, const FetchResult& result) {
    const QByteArray* body = std::get_if<QByteArray>(&result);
    const std::optional<Release> release = body ? parseRelease(*body) : std::nullopt;
    if (!release) {
        // The cause is never shown: a manual check gets one sentence, an automatic one stays silent.
        setState(manual ? State(Error{kCheckFailedText}) : previous);
        return;
    }
    const Date now = clock_.now();
    defaults_.setValue(kLastCheckKey, now);
    // A release newer than the one that could not start is a fresh offer: the notice has done its work.
    if (rolledBackVersion_ && isNewer(release->version, *rolledBackVersion_)) setRolledBackVersion(std::nullopt);
    if (isNewer(release->version, currentVersion())) setState(Available{*release});
    else setState(UpToDate{now});
}

} // namespace kv
