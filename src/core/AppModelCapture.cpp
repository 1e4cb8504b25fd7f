// Captures in the activity model: which folder the capture watcher watches, the watch state the
// settings show, and saved captures turned into history events with a sound and an alert.
#include "core/AppModel.h"

#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/TildePath.h"
#include "platform/RealPath.h"
#include "platform/SoundPlayer.h"
#include "platform/UserFolders.h"

namespace kv {

void AppModel::connectCaptureWatcher() {
    captureMonitor_->onEvents = [this](const QList<CaptureFile>& files) {
        for (const CaptureFile& file : files) recordCapture(file);
    };
    captureMonitor_->onAccess = [this](const QString& path, Access access) { accessReported(path, access); };
    captureMonitor_->onProblem = [this](Problem problem) { problemReported(problem); };
}

void AppModel::checkCaptureAccess(const QString& path) { captureMonitor_->checkAccess(path); }

QString AppModel::coverageKey(const QString& folder) { return realPath(folder).value_or(folder); }

void AppModel::configureCaptureMonitor(std::optional<QString> folder, std::optional<bool> home, bool force) {
    const bool watchHome = home.value_or(settings_.watchHomeForCaptures());
    const QString chosen = folder.value_or(settings_.screenshotFolder());
    std::optional<QString> root;
    if (watchHome) root = home_;
    else if (!chosen.isEmpty()) root = chosen;

    if (!force && root == configuredCaptureRoot_) return;
    configuredCaptureRoot_ = root;

    captureMonitor_->stop();
    setCaptureRoot(root);
    setCaptureStreamRunning(false);
    setCaptureProblem(std::nullopt);
    watchLimitShown_ = false;
    setCaptureCoverage({});
    if (!root) return;

    // Keyed as the watcher reports them (links and a trailing "/" resolved), so that its reports
    // update these entries instead of adding second ones.
    Coverage coverage;
    const QString rootKey = coverageKey(*root);
    coverage.insert(rootKey, Access::unchecked);
    if (watchHome)
        for (const QString& folder : userFolders(*root, userDirsFile_)) coverage.insert(rootKey + u'/' + folder, Access::unchecked);
    setCaptureCoverage(std::move(coverage));

    QList<WatchEvent> recent;
    for (const WatchEvent& e : store_.events()) {
        if (recent.size() == kRecentCaptures) break;
        if (e.captureFile) recent.append(e);
    }
    setCaptureStreamRunning(captureMonitor_->start(*root, recent));
    if (!captureStreamRunning_) setCaptureProblem(kStreamFailed);
}

void AppModel::accessReported(const QString& path, Access access) {
    // A known state is never downgraded to unchecked.
    if (access == Access::unchecked && captureCoverage_.contains(path)) return;
    Coverage coverage = captureCoverage_;
    coverage.insert(path, access);
    setCaptureCoverage(std::move(coverage));
}

void AppModel::problemReported(Problem problem) {
    if (problem.kind == Problem::watchLimit && problem.unwatchedFolders == 0) {
        // Every folder is watched again: the note of the limit goes; another problem's stays.
        if (watchLimitShown_) setCaptureProblem(std::nullopt);
        watchLimitShown_ = false;
        return;
    }
    watchLimitShown_ = problem.kind == Problem::watchLimit;
    setCaptureProblem(toString(problem));
    if (problem == Problem::rootMoved) setCaptureStreamRunning(false);
}

void AppModel::recordCapture(const CaptureFile& file) {
    const Date now = clock_.now();
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.device = file.kind == CaptureFile::Kind::screenshot ? DeviceKind::screenshot : DeviceKind::screenRecordingFile;
    e.title = file.title();
    // The watcher reports resolved paths: a home folder reached through a link is matched resolved too.
    QString detail = abbreviateHome(file.path, home_);
    if (detail == file.path)
        if (const auto resolvedHome = realPath(home_)) detail = abbreviateHome(file.path, *resolvedHome);
    e.detail = detail;
    e.start = now;
    e.end = now;
    e.whileAway = isLocked_ && settings_.awayMode();
    e.captureFile = file;
    store_.insert(e);

    if (!settings_.screenshotAlerts() || file.change != CaptureFile::Change::created) return;
    if (file.kind == CaptureFile::Kind::screenshot) playScreenshotSound();
    if (!onAlert) return;
    SensorAlert alert;
    alert.id = QUuid::createUuid();
    alert.date = now;
    alert.count = 1;
    alert.captureKind = file.kind;
    alert.captureEvidence = file.evidence;
    onAlert(alert);
}

void AppModel::playScreenshotSound() {
    // Made on first use and kept for the life of the model, also when it cannot play.
    if (!screenshotSoundMade_) {
        screenshotSoundMade_ = true;
        if (!screenshotSound_) screenshotSound_ = SoundPlayer::screenshot();
    }
    if (screenshotSound_) screenshotSound_->play();
}

} // namespace kv
