#pragma once
// The texts in which a view names the operating system, one of its facilities or one of its
// places: the source of the sensor reports, the file manager, the release archive, the login
// item's settings and the two accesses the application needs. Every such text comes from this one
// table, so that each platform names its own things. Stored values (history files, CSV exports)
// never come from here.
#include <QString>

#include <cstddef>

namespace kv::PlatformWords {

// The sensor feed's state.
QString waitingStatus();    // the status while no report has come in yet
QString waitingDetail();    // the main panel's notice for that status
QString reconnectingDetail();
QString limitedDetail();
QString reportsSource();    // the Permissions tab's line on where live activity comes from

// Failures the system reported.
QString captureGap();       // file events were lost
// The system's watch limit left folders unwatched; `limitSetting` holds it (the usual one where empty).
QString captureWatchLimit(std::size_t unwatchedFolders, const QString& limitSetting = {});
QString quitDeclined();
QString connectionsFailed();
QString loginItemFailed();
QString loginItemApproval();

// A screenshot alert's detail when the file carries the screen-capture tag.
QString screenshotTagVerified();
// How a view names the stored evidence of a tagged capture file.
QString tagEvidence();

// The Away mode switch's help: what is tracked while the screen is locked.
QString awayModeTip();

// The file manager.
QString showInFolder();

// The row menu item that copies an application's identifier.
QString copyAppId();

// The update texts.
QString updateMissingApp();
QString updateSignatureFailed();
QString manualInstallOpened();
// The same where nothing could show the unpacked release: `folder` is where it lies.
QString manualInstallAt(const QString& folder);

// Where the desktop keeps its settings, as "Open … in <settingsPlace>" ends.
QString settingsPlace();
QString loginItemsName(); // the page that lists programs started at login

// The Permissions tab: the two accesses, what each is for and how to grant it.
QString inputAccessTitle();
QString inputAccessDetail();
QString inputAccessRequest();
QString folderAccessTitle();
QString folderAccessDetail();

} // namespace kv::PlatformWords
