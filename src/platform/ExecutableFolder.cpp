#include "platform/ExecutableFolder.h"

#include "platform/RealPath.h"
#include "platform/linux/ProcessIdentity.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

QString executableFolder() {
    if (const auto exe = realPath(QStringLiteral("/proc/self/exe"))) return QFileInfo(*exe).absolutePath();
    // The program's file was replaced or removed while it runs (an upgrade): the link names it with a
    // mark, and its folder is still the one it was started from.
    const QString linked = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (linked.isEmpty()) return {};
    const QString folder = QFileInfo(withoutDeletedMark(linked)).absolutePath();
    return realPath(folder).value_or(folder);
}

QString besideExecutable(const QString& name) { return executableFolder() + QLatin1Char('/') + name; }

} // namespace kv
