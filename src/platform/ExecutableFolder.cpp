#include "platform/ExecutableFolder.h"

#include "platform/RealPath.h"

#include <QFileInfo>

namespace kv {

QString executableFolder() {
    const auto exe = realPath(QStringLiteral("/proc/self/exe"));
    return exe ? QFileInfo(*exe).absolutePath() : QString();
}

QString besideExecutable(const QString& name) { return executableFolder() + QLatin1Char('/') + name; }

} // namespace kv
