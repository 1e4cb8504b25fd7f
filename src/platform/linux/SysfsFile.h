#pragma once
// Reading the small text attributes of /sys and /proc.
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The file's text without its final line break; nullopt when it cannot be read.
std::optional<QString> readSysfsText(const QString& path);
// The file's text as a number; nullopt when unreadable or not a number.
std::optional<double> readSysfsNumber(const QString& path);
// The names in a folder, sorted; those matching `prefix` only, when given.
QStringList sortedEntries(const QString& folder, const QString& prefix = QString());

} // namespace kv
