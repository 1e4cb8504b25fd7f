/*
 * Tells whether an installed application declares itself a handler for a URL scheme, walking the
 * desktop entries until a MimeType list names it.
 */
#include "platform/UrlHandlers.h"

#include "platform/linux/DesktopEntry.h"

#include <QSet>

namespace kv {

bool hasSchemeHandler(const QString& scheme) {
    const QString type = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    QSet<QString> seen;
    bool found = false;
    walkApplications([&](const QString& id, const QString& path) {
        if (seen.contains(id)) return true; // masked by an earlier folder's entry
        // Recorded before the entry is read, so that a hidden or unreadable one still masks later
        // entries with its id.
        seen.insert(id);
        const auto entry = DesktopEntry::read(path);
        if (!entry || entry->boolean(QStringLiteral("Hidden"))) return true;
        const QStringList types = entry->value(QStringLiteral("MimeType")).value_or(QString()).split(u';', Qt::SkipEmptyParts);
        found = types.contains(type, Qt::CaseInsensitive);
        return !found;
    });
    return found;
}

} // namespace kv
