#pragma once
// Where the file dialogs open: in the folder the user last chose a file or folder in, during this run
// of the application and while that folder still exists; else in the home folder. Never in the
// process's working folder, which is wherever the application happened to be started.
#include <QString>

namespace kv::DialogFolders {

// The folder a file dialog starts in.
QString start();
// Notes a path the user chose in a file dialog: a folder is remembered itself, a file by the folder
// that holds it. Empty or relative paths are ignored.
void remember(const QString& chosen);
// Forgets the folder last used (for tests).
void forget();

} // namespace kv::DialogFolders
