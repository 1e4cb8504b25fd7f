#pragma once
// Where the application keeps its files (the stand-ins for the macOS Library folders).
#include <QString>

namespace kv {

// $XDG_DATA_HOME/Kestravine, normally ~/.local/share/Kestravine: the history files.
QString dataFolder();
// $XDG_CONFIG_HOME/Kestravine, normally ~/.config/Kestravine: the user defaults.
QString configFolder();
// $XDG_CONFIG_HOME, normally ~/.config.
QString configHome();
// $XDG_DATA_HOME, normally ~/.local/share.
QString dataHome();
// The user's home folder.
QString homeFolder();

} // namespace kv
