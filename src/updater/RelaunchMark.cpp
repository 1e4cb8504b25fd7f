/*
 * Passes two environment variables to the application, each read once and then unset; signal()
 * later turns the path from the first into an empty file.
 */
#include "updater/RelaunchMark.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

RelaunchMark RelaunchMark::take() {
    const char* value = std::getenv(kVariable);
    // Copied before unsetenv, after which the pointer from getenv may no longer be used.
    RelaunchMark mark(value ? QFile::decodeName(value) : QString());
    ::unsetenv(kVariable);
    return mark;
}

QString RelaunchMark::takeRolledBackVersion() {
    const char* value = std::getenv(kRolledBackVariable);
    const QString version = value ? QString::fromLatin1(value) : QString();
    ::unsetenv(kRolledBackVariable);
    return version;
}

bool RelaunchMark::signal() {
    // Emptied before any check, so a failed attempt also uses up the mark.
    const QString path = std::exchange(path_, QString());
    if (path.isEmpty() || QDir::isRelativePath(path)) return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace kv
