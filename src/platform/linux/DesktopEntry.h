#pragma once
// XDG desktop entries: the files that name, locate and give an icon to installed applications, and
// the autostart entry of our own login item.
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace kv {

// The keys of a desktop entry's [Desktop Entry] group, with string escapes already decoded.
class DesktopEntry {
public:
    // Parses the text of a desktop file; other groups, comments and malformed lines are skipped.
    static DesktopEntry parse(const QByteArray& text);
    // Reads and parses a regular file (no device, pipe or folder is opened for reading). Nothing when
    // it cannot be read.
    static std::optional<DesktopEntry> read(const QString& path);

    // The raw value of `key` (no locale), if present.
    std::optional<QString> value(const QString& key) const;
    // The value of `key` in the user's message locale, falling back to the unlocalised key.
    std::optional<QString> localized(const QString& key) const;
    // "true" exactly (desktop entries spell booleans in lower case).
    bool boolean(const QString& key) const { return value(key) == QStringLiteral("true"); }

    // Locale variants in the order the desktop-entry rules try them, for a POSIX locale name such
    // as "de_AT.UTF-8@euro": de_AT@euro, de_AT, de@euro, de. Empty for "C" and "POSIX".
    static QStringList localeVariants(const QString& posixLocale);

private:
    std::map<QString, QString> keys_; // "Name", "Name[de]", ...
};

// Decodes a desktop-entry string value: \s \n \t \r \\ (an unknown escape keeps its character).
QString unescapeDesktopString(const QString& s);

// The folders searched for applications, in precedence order: $XDG_DATA_HOME/applications, then
// the applications folder of each entry of $XDG_DATA_DIRS (relative entries are ignored).
QStringList applicationFolders();
// The XDG data folders themselves, in the same order.
QStringList dataFolders();

// An installed application found by its desktop-file identifier (without ".desktop").
struct InstalledApplication {
    QString path;        // the desktop file
    DesktopEntry entry;
};

// Finds the desktop entry whose identifier is `appId` + ".desktop" by walking the application
// folders (an entry in a subfolder "sub/x.desktop" has the identifier "sub-x.desktop"); the first
// folder that has it wins. An entry that is hidden (deleted by the user) or is not of type
// Application counts as not installed.
std::optional<InstalledApplication> findApplication(const QString& appId);

// Visits every desktop file of the application folders in precedence order with its identifier
// ("sub-x.desktop" for "sub/x.desktop"), until `visit` returns false. Earlier folders mask later ones:
// the same identifier may be visited more than once, the first visit is the one that counts.
void walkApplications(const std::function<bool(const QString& id, const QString& path)>& visit);

} // namespace kv
