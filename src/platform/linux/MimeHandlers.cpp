/*
 * Decides whether an installed application is registered for a type, trying the small index files
 * first and parsing desktop entries last. Identifiers listed for the type in the mimeapps.list
 * files, then in the mimeinfo.cache files, count only when findApplication still knows them. The
 * first hit ends the search.
 */
#include "platform/linux/MimeHandlers.h"

#include "platform/SmallFile.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QStringList>

namespace kv {

namespace {

constexpr qint64 kListLimit = 4 << 20;

// A relative or unset XDG_CONFIG_HOME gives way to ~/.config. With XDG_CONFIG_DIRS "/a::b:/c", the
// empty part and the relative "b" are dropped, leaving "/a" and "/c" after the home folder.
QStringList configFolders() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.config");
    QStringList out{home};
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/etc/xdg");
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d)) out << d;
    return out;
}

// The desktop-file identifiers `path` lists for `mimeType` in any of `groups`.
QStringList listed(const QString& path, const QString& mimeType, const QStringList& groups) {
    const std::optional<QByteArray> text = readSmallRegularFile(path, kListLimit);
    // A list that cannot be read counts as one without entries, so the search goes on.
    if (!text) return {};
    QStringList ids;
    bool inGroup = false;
    for (const QByteArray& raw : text->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = groups.contains(line);
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // No "=" gives -1 and an empty key gives 0; neither line can name a type.
        if (eq <= 0 || line.left(eq).trimmed() != mimeType) continue;
        // "text/html=a.desktop;b.desktop;" yields two identifiers, as the empty part after the
        // last semicolon is skipped.
        ids << line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return ids;
}

bool installed(const QString& desktopId) {
    QString id = desktopId.trimmed();
    if (!id.endsWith(QStringLiteral(".desktop"))) return false;
    // Drops the 8 characters of ".desktop", so "viewer.desktop" is looked up as "viewer".
    id.chop(8);
    return findApplication(id).has_value();
}

} // namespace

bool hasMimeHandler(const QString& mimeType) {
    if (mimeType.isEmpty()) return false;
    const QStringList lists{QStringLiteral("[Default Applications]"), QStringLiteral("[Added Associations]")};
    QStringList files;
    for (const QString& d : configFolders()) files << d + QStringLiteral("/mimeapps.list");
    for (const QString& d : applicationFolders()) files << d + QStringLiteral("/mimeapps.list");
    for (const QString& f : files)
        for (const QString& id : listed(f, mimeType, lists))
            if (installed(id)) return true;
    for (const QString& d : applicationFolders())
        for (const QString& id : listed(d + QStringLiteral("/mimeinfo.cache"), mimeType, {QStringLiteral("[MIME Cache]")}))
            if (installed(id)) return true;
    // Entries not yet in a cache: their own MimeType key.
    bool found = false;
    walkApplications([&](const QString&, const QString& path) {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        if (!entry || entry->boolean(QStringLiteral("Hidden"))) return true;
        const QStringList types = entry->value(QStringLiteral("MimeType")).value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        found = types.contains(mimeType);
        // Each visit overwrites `found`, so the walk has to stop at the first match.
        return !found;
    });
    return found;
}

} // namespace kv
