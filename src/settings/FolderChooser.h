#pragma once
// Asking the user for one folder: a modal chooser that offers folders only and answers the chosen
// path, or nothing when the user cancels.
#include <QString>

#include <optional>

class QWidget;

namespace kv {

class AppSettings;

class FolderChooser {
public:
    struct Request {
        QString title;       // the chooser's window title
        QString acceptLabel; // the confirm button
        QString startFolder; // where it opens; empty leaves that to the chooser
        bool operator==(const Request&) const = default;
    };

    virtual ~FolderChooser() = default;
    // The user's Desktop folder, or empty when the system names none.
    virtual QString desktopFolder() const = 0;
    // Runs modally over `parent`'s window. The chosen folder's path, or nothing.
    virtual std::optional<QString> chooseFolder(const Request& request, QWidget* parent) = 0;
};

// The request for the folder watched for captures: it opens in the stored folder, else on `desktop`.
FolderChooser::Request screenshotFolderRequest(const QString& storedFolder, const QString& desktop);

// Asks for the folder watched for captures (starting in the stored folder, else on the chooser's
// Desktop) and stores the answer. Cancelling, an empty answer or a
// relative one stores nothing: an empty folder would silently stop the watch. Whether the folder can
// be watched is left to the capture watch, which reports it. True when a folder was stored.
bool chooseScreenshotFolder(AppSettings& settings, FolderChooser& chooser, QWidget* parent);

} // namespace kv
