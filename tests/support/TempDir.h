#pragma once
// A temporary folder on disk for one test (under the build folder, so it is a real file system
// with user extended attributes, not a tmpfs).
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

class TempDir {
public:
    TempDir() : dir_(root() + QStringLiteral("/kv-XXXXXX")) { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool isValid() const { return dir_.isValid(); }

private:
    static QString root() {
        const QString r = QStringLiteral(KV_BUILD_DIR "/tmp");
        QDir().mkpath(r);
        return r;
    }
    QTemporaryDir dir_;
};

} // namespace kv::test
