/*
 * Maps the updater's state to a banner's kind, version and percentage, and a banner to its text. A
 * state that of() does not name gives the empty banner, whose text is empty too.
 */
#include "shell/UpdateBanner.h"

#include <cmath>

namespace kv {

UpdateBanner UpdateBanner::of(const UpdateManager::State& state, bool shouldShowBanner) {
    using M = UpdateManager;
    if (const auto* a = std::get_if<M::Available>(&state))
        return shouldShowBanner ? UpdateBanner{Kind::available, a->release.version, 0} : UpdateBanner{};
    if (const auto* d = std::get_if<M::Downloading>(&state))
        return {Kind::downloading, d->release.version, percentOf(d->progress)};
    // Verifying and installing share one kind, so passing from one to the other does not change
    // the banner's kind.
    if (const auto* v = std::get_if<M::Verifying>(&state)) return {Kind::installing, v->release.version, 0};
    if (const auto* i = std::get_if<M::Installing>(&state)) return {Kind::installing, i->release.version, 0};
    return {};
}

// For example, 0.125 becomes 12.5 and then 13.
int UpdateBanner::percentOf(double progress) { return int(std::lround(progress * 100)); }

std::optional<QString> UpdateBanner::versionToDismiss(const UpdateManager::State& state) {
    if (auto release = UpdateManager::releaseOf(state)) return release->version;
    return std::nullopt;
}

QString UpdateBanner::text() const {
    switch (kind) {
    case Kind::available: return QStringLiteral("Kestravine %1 is available").arg(version);
    // Both values go in with one call, so a "%2" inside the version would not be replaced.
    case Kind::downloading: return QStringLiteral("Downloading %1\u2026 %2%").arg(version, QString::number(percent));
    case Kind::installing: return QStringLiteral("Verifying and installing Kestravine %1\u2026").arg(version);
    case Kind::none: break;
    }
    return {};
}

} // namespace kv
