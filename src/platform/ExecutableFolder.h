#pragma once
// The folder that holds the running executable, and the programs that ship beside it.
//
// The application is one folder: the executable, the tools it runs and its Info.json. Whatever it runs
// of its own is found there, wherever the folder was built, copied or installed.
#include <QString>

namespace kv {

// The folder of /proc/self/exe with every link resolved; empty when it cannot be read.
QString executableFolder();

// `name` (a plain name or a relative path) in the running executable's folder.
QString besideExecutable(const QString& name);

} // namespace kv
