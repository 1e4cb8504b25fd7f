#pragma once
// What an interrupted update leaves behind, and the sweep that removes it at start.
//
// The installation works in a folder "Kestravine-Update-<UUID>" in the temporary folder and stages the
// new application as ".Kestravine-Update-<UUID>.app" beside the running one. A kill or a crash on the
// way leaves them there; the next start removes them. Only these exact names are touched, only folders
// of the current user, never anything through a symbolic link, and never a folder that a running
// installation (of any instance) holds locked. The swap script sets the running application aside as
// "<app>.update-backup.<pid>" while the new one starts; a script killed on the way leaves it, and the
// next start of a whole application removes it unless that script still runs.
#include "platform/UniqueFd.h"

#include <QString>

#include <optional>

namespace kv {

namespace UpdateLeftovers {

inline const QString kWorkPrefix = QStringLiteral("Kestravine-Update-");

// "Kestravine-Update-" and an upper-case UUID (36 characters).
bool isWorkFolderName(const QString& name);
// "." + a work folder's name + ".app".
bool isStagedCopyName(const QString& name);

// Opens the folder `path` (not through a final link) and locks it for as long as the descriptor stays
// open, so that no sweep takes it for stale. Invalid when it cannot be opened or locked.
UniqueFd holdFolder(const QString& path);

// Removes from `folder` each entry named like a work folder (when `workFolders`) or a staged copy (when
// `stagedCopies`) that is a folder (not a link) of the effective user and is not held. What lies inside
// is removed without following any link. The number of folders removed.
int sweep(const QString& folder, bool workFolders, bool stagedCopies);

// The pid in "<app>.update-backup.<pid>" (the previous application the swap script set aside) or
// "<app>.update-started.<pid>" (the mark it waits for), `app` being the application folder's name.
std::optional<qint64> swapLeftoverPid(const QString& name, const QString& app);
// Whether `pid` is a swap script replacing `app` (its command line says so).
bool isLiveSwapScript(qint64 pid, const QString& app);
// Removes beside the application folder `app` what swap scripts that no longer run left: their
// backups (folders) and marks (files), of the effective user, never through a link. Nothing while
// `app` lacks a program it runs: a backup may then be the only whole copy. The number removed.
int sweepSwapLeftovers(const QString& app);

// The start-up sweep: work folders in the temporary folder, staged copies and what swap scripts left
// beside the running application.
void sweepAtStart();

} // namespace UpdateLeftovers

} // namespace kv
