#include "core/TildePath.h"

namespace kv {

QString abbreviateHome(const QString& path, const QString& home) {
    QString h = home;
    while (h.size() > 1 && h.endsWith(u'/')) h.chop(1);
    // A home of "/" (or none) would turn every path into a home path: leave paths alone then.
    if (h.isEmpty() || h == QStringLiteral("/")) return path;
    if (path == h || path == h + u'/') return QStringLiteral("~");
    if (path.startsWith(h + u'/')) return u'~' + path.mid(h.size());
    return path;
}

} // namespace kv
