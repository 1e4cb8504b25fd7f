#pragma once
// Reading a small file that may be planted or swapped by others: only a regular file of bounded size.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

// The contents of `path` when it is a regular file of at most `maxBytes` (a final link is followed
// only when `followLink`). Nothing when it is missing, unreadable, larger, or something else (a named
// pipe there cannot stall the caller).
std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 maxBytes, bool followLink = true);

} // namespace kv
