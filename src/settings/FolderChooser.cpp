/*
 * Builds the chooser's request from the stored folder, runs the chooser, and stores the path only
 * if it passes the checks.
 */
#include "settings/FolderChooser.h"

#include "core/AppSettings.h"

#include <QDir>

namespace kv {

FolderChooser::Request screenshotFolderRequest(const QString& storedFolder, const QString& desktop) {
    return {QStringLiteral("Choose a Folder to Watch for Captures"), QStringLiteral("Watch Folder"),
            storedFolder.isEmpty() ? desktop : storedFolder};
}

bool chooseScreenshotFolder(AppSettings& settings, FolderChooser& chooser, QWidget* parent) {
    const std::optional<QString> answer =
        chooser.chooseFolder(screenshotFolderRequest(settings.screenshotFolder(), chooser.desktopFolder()), parent);
    // The test for no answer must come first, as the ones after it read the value.
    if (!answer || answer->isEmpty() || !QDir::isAbsolutePath(*answer)) return false;
    settings.setScreenshotFolder(*answer);
    return true;
}

} // namespace kv
