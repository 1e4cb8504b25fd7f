#pragma once
// The resident set size of this process in bytes, from /proc/self/statm; 0 where it cannot be read.
#include <QByteArray>
#include <QFile>
#include <QList>

namespace kv::bench {

inline double residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

} // namespace kv::bench
