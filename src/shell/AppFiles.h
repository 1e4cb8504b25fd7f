#pragma once
// The files the application replaces whole through a temporary beside each: the history, its state,
// the user defaults and the login item's autostart entry.
#include <QStringList>

namespace kv {

QStringList atomicallyWrittenFiles();

} // namespace kv
