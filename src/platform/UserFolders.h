#pragma once
// The user's own folders as the desktop names them (XDG user directories): the desktop, documents,
// downloads, pictures, videos and music folders, in that order, under the names the user's language
// gave them ("Bilder", "Vidéos", ...).
#include <QString>
#include <QStringList>

namespace kv {

// $XDG_CONFIG_HOME/user-dirs.dirs, where the desktop writes those names.
QString userDirsFile();

// The folders below `home` relative to it ("Desktop", "Bilder", "Media/Photos"), read from the
// user-dirs file `file` ("$HOME/…" or absolute paths): an entry the file lacks (or no file) takes the
// English default name; an entry set to the home folder itself (the folder turned off) or to a place
// outside it is left out, as is a second entry for the same folder.
QStringList userFolders(const QString& home, const QString& file);

} // namespace kv
