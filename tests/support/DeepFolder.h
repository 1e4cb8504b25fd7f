#pragma once
// A folder whose path is at least a given number of bytes long, made inside another: for tests that
// must hold wherever the checkout sits (a Unix socket address holds 107 bytes).
#include <QDir>
#include <QFile>
#include <QString>

namespace kv::test {

inline QString deepFolder(const QString& base, int length) {
    QString path = base;
    while (QFile::encodeName(path).size() < length) path += QStringLiteral("/deep-folder-") + QString(16, u'x');
    QDir().mkpath(path);
    return path;
}

} // namespace kv::test
