#pragma once
// A path as it is shown to the user: the home folder written as "~".
#include <QString>

namespace kv {

// "~" for the home folder itself, "~/rest" for a path below it, the path unchanged otherwise (also
// for a sibling such as "/home/annex" of "/home/ann").
QString abbreviateHome(const QString& path, const QString& home);

} // namespace kv
