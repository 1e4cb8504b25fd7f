/*
 * Lists the user's standard folders as paths relative to home, in the order of kKinds and without
 * duplicates. readAssignments() turns the user-dirs file into a map, decoding each value with
 * unquote(); userFolders() then looks up each kind, falls back to the English name when it is
 * unset, and drops values that do not lie beneath home. An unreadable file gives an empty map and
 * so the six English names.
 */
#include "platform/UserFolders.h"

#include "platform/DataFolders.h"
#include "platform/SmallFile.h"

#include <QDir>
#include <QHash>

#include <array>
#include <optional>

namespace kv {

namespace {

struct Kind {
    const char* key;     // the variable of the user-dirs file
    const char* english; // its name when the file does not set it
};
constexpr std::array<Kind, 6> kKinds{{{"XDG_DESKTOP_DIR", "Desktop"},
                                      {"XDG_DOCUMENTS_DIR", "Documents"},
                                      {"XDG_DOWNLOAD_DIR", "Downloads"},
                                      {"XDG_PICTURES_DIR", "Pictures"},
                                      {"XDG_VIDEOS_DIR", "Videos"},
                                      {"XDG_MUSIC_DIR", "Music"}}};

// One assignment of the shell-quoted form the file is written in: KEY="$HOME/path" or KEY="/path",
// with \" \\ \$ \` escaped. Anything else is no value.
std::optional<QString> unquote(QStringView value) {
    // The size check keeps a lone quote from passing as both the opening and the closing one.
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) return std::nullopt;
    QString out;
    const QStringView inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // The character after a backslash is taken literally, whatever it is; a backslash at the
        // very end stays.
        if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

QHash<QString, QString> readAssignments(const QString& file) {
    QHash<QString, QString> values;
    const auto bytes = readSmallRegularFile(file, 64 * 1024);
    if (!bytes) return values;
    for (const QString& raw : QString::fromUtf8(*bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        // A later assignment of the same key replaces an earlier one, but a value that is not
        // properly quoted leaves the earlier one standing.
        if (const auto v = unquote(QStringView(line).mid(eq + 1).trimmed())) values.insert(line.left(eq).trimmed(), *v);
    }
    return values;
}

} // namespace

QString userDirsFile() { return configHome() + QStringLiteral("/user-dirs.dirs"); }

QStringList userFolders(const QString& home, const QString& file) {
    const QHash<QString, QString> values = readAssignments(file);
    const QString homeClean = QDir::cleanPath(home);
    QStringList out;
    for (const Kind& kind : kKinds) {
        QString relative = QLatin1String(kind.english);
        if (const auto it = values.constFind(QLatin1String(kind.key)); it != values.constEnd()) {
            QString path = *it;
            if (path == QLatin1String("$HOME") || path.startsWith(QLatin1String("$HOME/")))
                path = homeClean + path.mid(5);
            else if (!path.startsWith(u'/'))
                continue; // not a form the desktop writes
            // Cleaning must come before the prefix test, or $HOME/../x would pass as lying beneath
            // home.
            path = QDir::cleanPath(path);
            // The slash in the prefix matters: with home /home/u, /home/u/Media/Pics becomes
            // Media/Pics, while /home/u2/Pics is dropped.
            if (!path.startsWith(homeClean + u'/')) continue; // the home folder itself, or outside it
            relative = path.mid(homeClean.size() + 1);
        }
        if (!out.contains(relative)) out.append(relative);
    }
    return out;
}

} // namespace kv
