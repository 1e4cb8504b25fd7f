#pragma once
// Where the application keeps its files (the stand-ins for the macOS Library folders).
#include <QString>

namespace kv {

// $XDG_DATA_HOME/Kestravine, normally ~/.local/share/Kestravine: the history files.
QString dataFolder();
// $XDG_CONFIG_HOME/Kestravine, normally ~/.config/Kestravine: the user defaults.
QString configFolder();
// configFolder()/defaults.json: the user defaults file.
QString defaultsFile();
// $XDG_CONFIG_HOME, normally ~/.config.
QString configHome();
// $XDG_DATA_HOME, normally ~/.local/share.
QString dataHome();
// $XDG_RUNTIME_DIR when it names a private folder of the user (a directory of the effective user that
// no one else may enter); empty otherwise.
QString runtimeFolder();
// The user's home folder.
QString homeFolder();

} // namespace kv
