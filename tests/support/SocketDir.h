#pragma once
// A temporary folder with a short path, for Unix sockets (an address holds 107 bytes): in /tmp
// whatever TMPDIR or the checkout's depth says, private to the user.
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

class SocketDir {
public:
    SocketDir() : dir_(QStringLiteral("/tmp/kv-sock-XXXXXX")) { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool isValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

} // namespace kv::test
