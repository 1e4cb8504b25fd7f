#pragma once
// The whole content of a file, for comparing what a test wrote with what is there afterwards.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace kv::test {

// The file's bytes; a marker no file of a test holds when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace kv::test
