// The activity model's answers to the views: sensors in use, live use per app, the earliest use of a
// sensor, quitting an app and the input-device permission.
#include "core/AppModel.h"

#include "core/QuitRequest.h"

#include <algorithm>

namespace kv {

// The result follows the order of `kAllSensors`, not the order in which sessions began, and a
// sensor appears once however many apps hold it.
std::vector<Sensor> AppModel::activeSensors() const {
    std::vector<Sensor> sensors;
    for (Sensor s : kAllSensors) {
        if (std::any_of(active_.cbegin(), active_.cend(), [s](const ActiveUse& u) { return u.key.sensor == s; }))
            sensors.push_back(s);
    }
    return sensors;
}

// Folds the live sessions into one entry per bundle. `index` maps a bundle to a position that
// `apps` and `uses` share, so the two lists must grow together. An app with a microphone session
// from 10:05 and a camera session from 10:01 becomes one entry that starts at 10:01 and holds both
// sensors.
QList<AppModel::AppUse> AppModel::appsInUse() const {
    QList<AppUse> apps;
    QHash<QString, qsizetype> index;
    std::vector<std::array<bool, kAllSensors.size()>> uses;
    for (const ActiveUse& use : active_) {
        auto found = index.constFind(use.key.bundleID);
        if (found == index.cend()) {
            found = index.insert(use.key.bundleID, apps.size());
            apps.append(AppUse{use.key.bundleID, use.appName, {}, use.start});
            uses.push_back({});
        }
        AppUse& app = apps[*found];
        app.start = std::min(app.start, use.start);
        uses[*found][static_cast<std::size_t>(use.key.sensor)] = true;
    }
    // Reading the flags back in `kAllSensors` order gives each app its sensors without repeats,
    // whatever order its sessions came in.
    for (qsizetype i = 0; i < apps.size(); ++i) {
        for (Sensor s : kAllSensors) {
            if (uses[i][static_cast<std::size_t>(s)]) apps[i].sensors.push_back(s);
        }
    }
    // A stable sort, so apps with the same start keep the order in which they first turned up
    // among the live sessions.
    std::stable_sort(apps.begin(), apps.end(), [](const AppUse& a, const AppUse& b) { return a.start < b.start; });
    return apps;
}

std::optional<AppModel::ActiveUse> AppModel::firstUse(Sensor sensor) const {
    std::optional<ActiveUse> first;
    for (const ActiveUse& use : active_) {
        // The strict comparison keeps the use listed first when two started at the same time.
        if (use.key.sensor == sensor && (!first || use.start < first->start)) first = use;
    }
    return first;
}

std::optional<QString> AppModel::requestQuitApp(const QString& bundleID) const {
    return kv::requestQuitApp(bundleID, processes_);
}

void AppModel::refreshInputAccess() {
    const bool granted = input_->hasAccess();
    if (granted == inputAccessGranted_) return;
    setInputAccessGranted(granted);
    // Runs after a change in either direction, but only while the model has the monitor running,
    // so a changed permission alone never switches it on.
    if (inputRunning_) input_->start();
}

void AppModel::requestInputAccess() {
    input_->requestAccess();
    // `requestAccess` returns no answer, so the permission is read again at once; the settings are
    // opened only if it is still refused.
    refreshInputAccess();
    if (!inputAccessGranted_ && openInputSettings_) openInputSettings_();
}

} // namespace kv
