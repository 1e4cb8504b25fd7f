/*
 * Turns the updater's state into what a view can show, keeping nothing between calls and touching
 * no widget. The wording and the control are chosen by separate functions, so a rollback notice
 * replaces the line while the control still follows the state. The remaining helpers build the
 * progress and install wording from a version.
 */
#include "settings/UpdateStatus.h"

#include "core/TildePath.h"
#include "platform/PlatformWords.h"
#include "kit/Theme.h"

#include <QDir>

#include <cmath>

namespace kv {

namespace {

using UM = UpdateManager;
using Tone = UpdateStatusLine::Tone;

// Fills the members in the order they are declared, so a change of that order in UpdateStatusLine
// has to be repeated here.
UpdateStatusLine line(QString text, Tone tone) { return {std::move(text), tone, std::nullopt, {}, {}}; }

} // namespace

QColor UpdateStatusLine::color() const {
    // The secondary tone leaves the switch for the final return, which also gives the function a
    // result for a value outside the enum.
    switch (tone) {
    case Tone::vellin: return Theme::vellin();
    case Tone::attention: return Theme::attention();
    case Tone::secondary: break;
    }
    return Theme::textSecondary();
}

QString downloadProgressText(double progress, const QString& version) {
    // A progress of 0.426 with version 2.1 reads "43% of 2.1". The value is not clamped here.
    return QString::number(std::lround(progress * 100)) + QStringLiteral("% of ") + version;
}

QString installButtonTitle(const UpdateManager::State& state) {
    // A state without a release gives "Install " with no version. UpdatesBar asks for the title in
    // every state, so this case does occur.
    const auto release = UM::releaseOf(state);
    return QStringLiteral("Install ") + (release ? release->version : QString());
}

UpdateStatusLine updateStatusSubtitle(const UpdateManager::State& state, const DateFormatter& time,
                                      const std::optional<RollbackNotice>& rollback) {
    // Tested before the state, so the notice hides even a running download's progress: `progress`
    // stays unset and the view shows text, not a bar.
    if (rollback) {
        UpdateStatusLine l = line(QStringLiteral("Kestravine ") + rollback->failedVersion + QStringLiteral(" couldn’t start · kept ")
                                      + rollback->keptVersion,
                                  Tone::attention);
        l.helpText = QStringLiteral("Kestravine ") + rollback->failedVersion
                     + QStringLiteral(" couldn’t start after the update, so version ") + rollback->keptVersion
                     + QStringLiteral(" was kept.");
        return l;
    }
    // The final branch takes whatever state is not named above it and reads its `message`. A new
    // state without such a member therefore fails to compile until it gets a branch of its own.
    return std::visit(
        [&](const auto& s) -> UpdateStatusLine {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, UM::Idle>) {
                return line(QStringLiteral("Checks for new versions once a day"), Tone::secondary);
            } else if constexpr (std::is_same_v<S, UM::Checking>) {
                return line(QStringLiteral("Checking for updates…"), Tone::vellin);
            } else if constexpr (std::is_same_v<S, UM::UpToDate>) {
                return line(QStringLiteral("Up to date · checked ") + time.format(s.date), Tone::secondary);
            } else if constexpr (std::is_same_v<S, UM::Available>) {
                return line(QStringLiteral("Kestravine ") + s.release.version + QStringLiteral(" is ready to install"), Tone::vellin);
            } else if constexpr (std::is_same_v<S, UM::Downloading>) {
                // The text stays empty on purpose: a set `progress` is what makes UpdateSummary
                // draw the bar with `progressText` beside it.
                UpdateStatusLine l = line({}, Tone::secondary);
                l.progress = s.progress;
                l.progressText = downloadProgressText(s.progress, s.release.version);
                return l;
            } else if constexpr (std::is_same_v<S, UM::Verifying>) {
                return line(QStringLiteral("Verifying signature & SHA-256 for ") + s.release.version + QStringLiteral("…"),
                            Tone::vellin);
            } else if constexpr (std::is_same_v<S, UM::Installing>) {
                return line(QStringLiteral("Installing ") + s.release.version + QStringLiteral(" & relaunching…"), Tone::vellin);
            } else if constexpr (std::is_same_v<S, UM::ManualInstallOpened>) {
                if (!s.unshownFolder) return line(PlatformWords::manualInstallOpened(), Tone::attention);
                // Nothing could show the folder: the line says where it is, and its help text keeps
                // the whole path where the line is cut short.
                UpdateStatusLine l =
                    line(PlatformWords::manualInstallAt(abbreviateHome(*s.unshownFolder, QDir::homePath())), Tone::attention);
                l.helpText = l.text;
                return l;
            } else {
                UpdateStatusLine l = line(s.message, Tone::attention);
                l.helpText = s.message;
                return l;
            }
        },
        state);
}

UpdateControl updateActionControl(const UpdateManager::State& state) {
    if (std::holds_alternative<UM::Available>(state)) return UpdateControl::install;
    if (std::holds_alternative<UM::Downloading>(state)) return UpdateControl::cancel;
    if (std::holds_alternative<UM::Checking>(state) || std::holds_alternative<UM::Verifying>(state)
        || std::holds_alternative<UM::Installing>(state))
        return UpdateControl::spinner;
    // The idle, up-to-date, manual-install and error states end here, so a new check can be
    // started from each. Unlike the visit above, a state added later would get this control with
    // no compile error.
    return UpdateControl::checkNow;
}

} // namespace kv
