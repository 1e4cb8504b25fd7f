#pragma once
// Which update banner the main panel shows for the updater's state, and what its dismiss button
// remembers.
#include "updater/UpdateManager.h"

#include <QString>

#include <optional>

namespace kv {

struct UpdateBanner {
    enum class Kind { none, available, downloading, installing };
    Kind kind = Kind::none;
    QString version;
    int percent = 0; // while downloading

    bool operator==(const UpdateBanner&) const = default;

    // Only the offer of a release depends on whether the user dismissed it.
    static UpdateBanner of(const UpdateManager::State& state, bool shouldShowBanner);
    // The progress as a whole percentage, halves away from zero.
    static int percentOf(double progress);
    // The version the dismiss button records: that of the release the state carries, if any.
    static std::optional<QString> versionToDismiss(const UpdateManager::State& state);

    // The banner's texts.
    QString text() const;
};

} // namespace kv
