/*
 * Keeps one folder for the whole process, checked again at each start because it may have been
 * deleted.
 */
#include "kit/DialogFolders.h"

#include <QDir>
#include <QFileInfo>

namespace kv::DialogFolders {

namespace {

QString& lastUsed() {
    static QString folder;
    return folder;
}

} // namespace

QString start() {
    const QString& last = lastUsed();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QDir::homePath();
}

void remember(const QString& chosen) {
    if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen)) return;
    const QFileInfo info(chosen);
    // For /a/b.txt this keeps /a, also when the file doesn't exist yet.
    lastUsed() = QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

void forget() { lastUsed().clear(); }

} // namespace kv::DialogFolders
