/*
 * Derives the application's paths from the environment, which is read afresh on each call. The
 * config and data paths start from their XDG variable or a fallback under the home folder. Paths
 * are only computed here; no folder is created.
 */
#include "platform/DataFolders.h"

#include <QDir>

#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the fallback under home.
QString xdgFolder(const char* variable, const char* fallback) {
    const QString v = qEnvironmentVariable(variable);
    // A relative value counts as unset: XDG_DATA_HOME=data still gives .local/share under home.
    if (!v.isEmpty() && QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
    return QDir::cleanPath(homeFolder() + QLatin1Char('/') + QLatin1String(fallback));
}

} // namespace

QString homeFolder() {
    const QString h = qEnvironmentVariable("HOME");
    if (!h.isEmpty()) return QDir::cleanPath(h);
    // Without HOME, the effective user's password entry decides.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return QString::fromLocal8Bit(pw->pw_dir);
    return QDir::rootPath();
}

QString runtimeFolder() {
    const QString v = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (v.isEmpty() || !QDir::isAbsolutePath(v) || ::stat(QFile::encodeName(v).constData(), &st) != 0) return {};
    // The mask 077 covers every group and other permission bit: mode 0700 passes, 0750 gives an
    // empty result.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return {};
    return QDir::cleanPath(v);
}

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

QString dataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

QString dataFolder() { return dataHome() + QStringLiteral("/Kestravine"); }

QString configFolder() { return configHome() + QStringLiteral("/Kestravine"); }

QString defaultsFile() { return configFolder() + QStringLiteral("/defaults.json"); }

} // namespace kv
