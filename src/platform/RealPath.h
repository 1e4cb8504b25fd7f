#pragma once
// A path with every symbolic link, "." and ".." and repeated or trailing "/" resolved.
#include <QString>

#include <optional>

namespace kv {

// Nothing when the path is empty or does not lead to an existing file or folder.
std::optional<QString> realPath(const QString& path);

} // namespace kv
