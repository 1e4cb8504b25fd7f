// The platform's words on Linux: the sensor reports come from the platform's own feed (sound
// server, camera devices, GeoClue), files are shown by the file manager, updates come as a release
// archive signed with Ed25519, the login item is an autostart entry, keyboards and pointers are read
// from /dev/input (the `input` group) and folders are read with the user's own rights.
#include "platform/PlatformWords.h"

namespace kv::PlatformWords {

QString waitingStatus() { return QStringLiteral("Waiting for the system"); }
// The details are whole sentences with a full stop, while the status above is a bare label; keep
// that difference when changing either.
QString waitingDetail() { return QStringLiteral("Waiting for the next system activity report."); }
QString reconnectingDetail() { return QStringLiteral("Reconnecting to the system activity feed."); }
// Says unknown rather than idle, because an unreadable report proves nothing about whether a
// sensor is in use.
QString limitedDetail() { return QStringLiteral("The last system report was unreadable. Current sensor use is unknown."); }
// The adjacent literals are joined with nothing between them, so each piece that continues needs
// its own trailing space.
QString reportsSource() { return QStringLiteral(
    "Live camera, microphone, location and screen activity come from system reports: the sound server, the camera "
    "devices and the location service."); }

QString captureGap() { return QStringLiteral("The system reported a gap. Some file changes may be missing."); }
// Builds one sentence from a count and a sysctl name. The name ends up inside a command the user
// may copy, so `limitSetting` must be a key that sysctl accepts, or empty for the default.
QString captureWatchLimit(std::size_t unwatchedFolders, const QString& limitSetting) {
    // The verb is part of the phrase so that it agrees with the number: 1 gives "1 folder is not
    // watched", 3 gives "3 folders are not watched", and 0 takes the plural too.
    const QString folders = unwatchedFolders == 1 ? QStringLiteral("1 folder is")
                                                  : QStringLiteral("%1 folders are").arg(unwatchedFolders);
    // The fallback is the kernel's limit on inotify watches per user.
    const QString setting = limitSetting.isEmpty() ? QStringLiteral("fs.inotify.max_user_watches") : limitSetting;
    // %2 stands three times and each one is replaced. Passing both strings to a single arg call
    // fills them in one pass, so a percent sign inside a value is not taken for another marker.
    return QStringLiteral("The system’s limit on watched folders was reached: %1 not watched, and captures saved "
                          "there are missed. Raise %2 (for example, sudo sysctl %2=524288, and a line in "
                          "/etc/sysctl.d to keep it), then choose Restart Capture Monitoring.")
        .arg(folders, setting);
}
QString quitDeclined() { return QStringLiteral("The system declined at least one quit request. Check the app directly."); }
QString connectionsFailed() { return QStringLiteral("The system could not return the connection list."); }
QString loginItemFailed() { return QStringLiteral("The system could not change the login item. Check your desktop’s autostart settings."); }
QString loginItemApproval() { return QStringLiteral("Allow Kestravine in your desktop’s autostart settings."); }

QString screenshotTagVerified() { return QStringLiteral("Verified by the screen capture tag"); }

QString tagEvidence() { return QStringLiteral("Screen capture tag"); }

QString awayModeTip() { return QStringLiteral("Track enabled activity while the computer is locked"); }

QString showInFolder() { return QStringLiteral("Show in Folder"); }

QString copyAppId() { return QStringLiteral("Copy app ID"); }

QString updateMissingApp() { return QStringLiteral("The downloaded release archive did not contain Kestravine.app."); }
// Names the checksum list because that is what the signature covers; the archive is tied to it
// through its checksum.
QString updateSignatureFailed() { return QStringLiteral("The downloaded release failed the Ed25519 signature check of its checksum list."); }
QString manualInstallOpened() { return QStringLiteral("Opened the release — copy Kestravine.app over the installed one"); }
QString manualInstallAt(const QString& folder) {
    // Joined with + rather than arg, so a folder whose name contains "%1" appears unchanged.
    return QStringLiteral("The release is in ") + folder + QStringLiteral(" — copy Kestravine.app over the installed one");
}

// A phrase without capital or full stop, so it can stand inside a sentence.
QString settingsPlace() { return QStringLiteral("the desktop settings"); }
QString loginItemsName() { return QStringLiteral("Autostart"); }

QString inputAccessTitle() { return QStringLiteral("Input Devices"); }
// The -a in the command matters: without it, usermod -G would replace the user's other
// supplementary groups. A running session keeps the groups it started with, hence the new login.
QString inputAccessDetail() { return QStringLiteral(
    "Names keyboards and pointing devices in Away mode. Needs read access to /dev/input/event*: join the input group "
    "(sudo usermod -aG input $USER), then log out and back in."); }
QString inputAccessRequest() { return QStringLiteral("Check Input Access"); }
QString folderAccessTitle() { return QStringLiteral("Folder Access"); }
// On a folder, r allows listing its names and x allows reaching what is inside, so watching needs
// both.
QString folderAccessDetail() { return QStringLiteral(
    "Reads the watched folders with your own rights. A folder shown as Inaccessible needs read and search "
    "permission for you (chmod u+rx)."); }

} // namespace kv::PlatformWords
