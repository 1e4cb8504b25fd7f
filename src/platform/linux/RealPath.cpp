#include "platform/RealPath.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace kv {

std::optional<QString> realPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved)) return std::nullopt;
    return QFile::decodeName(resolved);
}

} // namespace kv
