/*
 * Reads XDG desktop entries and finds installed applications by identifier. findApplication() goes
 * through walkApplications(), which visits the folders from applicationFolders() in precedence
 * order, and loads the match with DesktopEntry::read(). read() checks the file and hands its text
 * to parse(), which keeps the main group's keys in a map, locale suffix included. localized()
 * later picks among those keys by the user's locale.
 */
#include "platform/linux/DesktopEntry.h"

#include "platform/DataFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// 1 MiB; a file of exactly this size is still read, a larger one is refused.
constexpr qint64 kMaxEntrySize = 1 << 20;

// The first variable that is not empty decides, in the POSIX order of precedence; one set to an
// empty string counts as unset.
QString messageLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return v;
    }
    return {};
}

} // namespace

// Works in one pass, so a decoded backslash never starts another escape: the three characters \\s
// become \s, not a backslash and a space.
QString unescapeDesktopString(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == s.size()) {
            out += c;
            continue;
        }
        const QChar n = s[++i];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // Also handles the escaped backslash, which yields itself.
        default: out += n; break;
        }
    }
    return out;
}

DesktopEntry DesktopEntry::parse(const QByteArray& text) {
    DesktopEntry e;
    bool inMain = false;
    bool seenMain = false;
    for (const QByteArray& raw : text.split('\n')) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only the first [Desktop Entry] group counts.
            inMain = !seenMain && line == QStringLiteral("[Desktop Entry]");
            seenMain = seenMain || inMain;
            continue;
        }
        if (!inMain) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines with an empty key (0).
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (e.keys_.count(key)) continue; // the first occurrence wins
        // Only the first "=" splits: "Exec=env A=b x" gives the key Exec and the value "env A=b
        // x". Trimming comes before decoding, so that a space written as \s at either end
        // survives.
        e.keys_.emplace(key, unescapeDesktopString(line.mid(eq + 1).trimmed()));
    }
    return e;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
    // O_NONBLOCK so that a named pipe placed where an entry should be cannot stall the main thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checks the opened descriptor, not the path, so the file tested is the file read even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxEntrySize) {
        ::close(fd);
        return std::nullopt;
    }
    QFile f;
    // Once this succeeds the QFile owns the descriptor and closes it.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The limit applies again here, in case the file grew after the size check.
    return parse(f.read(kMaxEntrySize));
}

std::optional<QString> DesktopEntry::value(const QString& key) const {
    const auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

// With LANG=de_AT.UTF-8 deciding, "Name" is looked up as Name[de_AT], Name[de] and then Name. A
// key that is present but empty counts as found and ends the search.
std::optional<QString> DesktopEntry::localized(const QString& key) const {
    for (const QString& variant : localeVariants(messageLocale()))
        if (auto v = value(key + QLatin1Char('[') + variant + QLatin1Char(']'))) return v;
    return value(key);
}

QStringList DesktopEntry::localeVariants(const QString& posixLocale) {
    QString rest = posixLocale;
    QString modifier;
    // The modifier is cut off first because it follows the codeset: "sr_RS.UTF-8@latin" leaves
    // "sr_RS.UTF-8", then "sr_RS", then sr and RS.
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0) rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype us = rest.indexOf(QLatin1Char('_')); us >= 0) {
        lang = rest.left(us);
        country = rest.mid(us + 1);
    }
    // Tested after the codeset is gone, so "C.UTF-8" gives no variants either.
    if (lang.isEmpty() || lang == QStringLiteral("C") || lang == QStringLiteral("POSIX")) return {};
    QStringList out;
    if (!country.isEmpty() && !modifier.isEmpty()) out << lang + '_' + country + '@' + modifier;
    if (!country.isEmpty()) out << lang + '_' + country;
    if (!modifier.isEmpty()) out << lang + '@' + modifier;
    out << lang;
    return out;
}

// Paths from the variable are cleaned before they are compared, so "/usr/share/" and "/usr/share"
// yield one entry at the place of the first.
QStringList dataFolders() {
    QStringList out{dataHome()};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d) && !out.contains(QDir::cleanPath(d))) out << QDir::cleanPath(d);
    return out;
}

QStringList applicationFolders() {
    QStringList out;
    for (const QString& d : dataFolders()) out << d + QStringLiteral("/applications");
    return out;
}

void walkApplications(const std::function<bool(const QString& id, const QString& path)>& visit) {
    for (const QString& folder : applicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The identifier is the path below the folder with "/" turned into "-".
            QString id = path.mid(folder.size() + 1);
            // For the folder /usr/share/applications, the file kde/x.desktop below it becomes
            // "kde-x.desktop".
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!visit(id, path)) return;
        }
    }
}

// The first entry with the wanted identifier settles the search, even if it turns out unreadable,
// hidden or of another type; the result is then empty and later folders are not asked.
std::optional<InstalledApplication> findApplication(const QString& appId) {
    if (appId.isEmpty()) return std::nullopt;
    const QString wanted = appId + QStringLiteral(".desktop");
    std::optional<InstalledApplication> found;
    walkApplications([&](const QString& id, const QString& path) {
        if (id != wanted) return true;
        auto entry = DesktopEntry::read(path);
        // A hidden entry masks the same identifier in later folders.
        if (entry && !entry->boolean(QStringLiteral("Hidden"))
            && entry->value(QStringLiteral("Type")) == QStringLiteral("Application"))
            found = InstalledApplication{path, std::move(*entry)};
        return false;
    });
    return found;
}

} // namespace kv
