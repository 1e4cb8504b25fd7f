#pragma once
// What the interface shows of an application known only by its identifier: a display name, the
// location of its desktop entry and a small icon. Identifiers come from the sensor feed, so they are
// only ever compared with installed entries, never turned into paths.
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace kv {

class ProcessTable;

class AppInfo {
public:
    AppInfo() = delete;

    // The pseudo-identifier for location use by the system itself: a name of its own.
    static inline const QString kSystemServices = QStringLiteral("System Services");

    // The application's display name; an unknown identifier still gets a readable one.
    static QString name(const QString& bundleID);
    // The installed application's desktop entry, or nothing.
    static std::optional<QUrl> url(const QString& bundleID);
    // A 32 × 32 icon backed by a 64 × 64 pixel image (device pixel ratio 2), or nothing when the
    // application cannot be located or has no readable icon.
    static std::optional<QImage> icon(const QString& bundleID);

    // The running applications consulted for a name; the real process table unless replaced.
    static void setProcessTable(ProcessTable* table);
    // Empties both caches.
    static void clearCaches();
};

} // namespace kv
