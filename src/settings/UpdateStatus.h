#pragma once
// What the software-update strip shows for each state of the updater: the one-line status under its
// title and the one control at its end.
// Holds `UpdateStatusLine`.
#include "core/DateFormatter.h"
#include "updater/UpdateManager.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kv {

struct UpdateStatusLine {
    enum class Tone { secondary, vellin, attention };
    // The text of the line; empty while downloading, which shows a bar and its percentage instead.
    QString text;
    Tone tone = Tone::secondary;
    // While downloading: the progress (0 to 1) and the text beside the bar.
    std::optional<double> progress;
    QString progressText;
    // The help text of the line: the full error message, or the manual install's line naming its folder;
    // empty for the other states.
    QString helpText;
    bool operator==(const UpdateStatusLine&) const = default;

    QColor color() const;
};

enum class UpdateControl { checkNow, install, cancel, spinner };

// An update whose version could not start, so that the installed version was kept.
struct RollbackNotice {
    QString failedVersion;
    QString keptVersion;
};

// The status line for `state`; an up-to-date check tells only its time of day through `time`. A
// rollback notice, when given, is the line in place of the state's.
UpdateStatusLine updateStatusSubtitle(const UpdateManager::State& state, const DateFormatter& time,
                                      const std::optional<RollbackNotice>& rollback = std::nullopt);
UpdateControl updateActionControl(const UpdateManager::State& state);

// "n% of v", n the progress in whole percent rounded half away from zero.
QString downloadProgressText(double progress, const QString& version);
// "Install v" for the release the state offers.
QString installButtonTitle(const UpdateManager::State& state);

} // namespace kv
