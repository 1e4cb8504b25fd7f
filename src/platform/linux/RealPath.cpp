/*
 * Resolves links and dot segments through the C library's realpath, which needs every component to
 * exist, and turns its failure into nullopt.
 */
#include "platform/RealPath.h"

#include "platform/PathText.h"

#include <climits>
#include <cstdlib>

namespace kv {

std::optional<QString> realPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    char resolved[PATH_MAX];
    if (!::realpath(pathBytes(path).c_str(), resolved)) return std::nullopt;
    return pathText(resolved);
}

} // namespace kv
