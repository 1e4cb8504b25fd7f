/*
 * Works out what the Captures section shows from plain inputs, without touching a widget or the
 * model. CapturesTab calls these functions on each refresh or row rebuild and copies the results
 * into its widgets.
 */
#include "settings/CapturesLook.h"

#include "core/TildePath.h"
#include "kit/Theme.h"
#include "records/CodePointOrder.h"

#include <algorithm>

namespace kv {

CapturesVisibility capturesVisibility(bool watchHome, const QString& storedFolder, bool hasRoot, bool hasProblem) {
    CapturesVisibility v;
    v.folderRow = !watchHome;
    // Watching the home folder hides the row and with it the button, even if a folder is still
    // stored.
    v.stopButton = v.folderRow && !storedFolder.isEmpty();
    v.alertRow = hasRoot;
    v.coverageCard = hasRoot;
    // A problem without a watched folder is not reported, since the card that would show it is
    // hidden too.
    v.problem = hasRoot && hasProblem;
    return v;
}

ColoredText folderCaption(const QString& storedFolder, const QString& home) {
    if (storedFolder.isEmpty()) return {QStringLiteral("No folder selected"), Theme::textSecondary()};
    return {abbreviateHome(storedFolder, home), Theme::textPrimary()};
}

CaptureStatusLook captureStatusLook(bool streamRunning) {
    if (streamRunning)
        return {QStringLiteral("Capture monitoring active"), QStringLiteral("checkmark.circle.fill"), Theme::vellin()};
    return {QStringLiteral("Capture monitoring unavailable"), QStringLiteral("exclamationmark.circle.fill"),
            Theme::attention()};
}

ColoredText accessLook(std::optional<AppModel::Access> access) {
    if (!access) return {QString(), Theme::textSecondary()};
    // Only `inaccessible` gets the attention colour; other states stay in the secondary one.
    const QColor& color = *access == AppModel::Access::inaccessible ? Theme::attention() : Theme::textSecondary();
    return {toString(*access), color};
}

std::vector<CoverageRow> coverageRows(const AppModel::Coverage& coverage, const QString& home) {
    std::vector<CoverageRow> rows;
    rows.reserve(std::size_t(coverage.size()));
    for (auto it = coverage.cbegin(); it != coverage.cend(); ++it)
        rows.push_back({it.key(), abbreviateHome(it.key(), home), accessLook(it.value())});
    // Sorts by the full path, not the shown one, so abbreviating the home folder does not move a
    // row.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CoverageRow& a, const CoverageRow& b) { return codePointLess(a.path, b.path); });
    return rows;
}

} // namespace kv
