#pragma once
// The release archive (a tar inside xz) unpacked into a folder of ours, every entry checked before it
// is written: a relative path without "..", only files, folders and symbolic links, links only inside
// the application folder and pointing inside it, no entry written through a link, hard links only to files unpacked before, and caps
// on the number of entries and the bytes unpacked. Modes stay under the umask, the owner always keeps
// access, set-id bits are dropped.
#include <QString>

#include <atomic>
#include <optional>
#include <string>

namespace kv {

namespace ReleaseArchive {

struct Limits {
    qint64 maxEntries = 100000;
    qint64 maxBytes = 4LL * 1024 * 1024 * 1024;
};

// Unpacks `archive` into the existing folder `folder`. A symbolic link may only lie inside the top
// folder `appFolder` (a plain name) and must resolve inside it. Nothing on success, else what went
// wrong (the part written so far stays for the caller to remove).
// A set `stop` ends the unpack at its next entry or block.
std::optional<QString> unpack(const QString& archive, const QString& folder, const QString& appFolder, Limits limits = {},
                              const std::atomic<bool>* stop = nullptr);

// `path` as a relative path of plain names ("." and empty components dropped); nothing when it is
// absolute or holds "..". The root itself gives an empty text.
std::optional<std::string> normalizedEntryPath(const std::string& path);

// Whether a symbolic link at the relative path `entry` with the text `target` points inside the tree
// `entry` is relative to: a relative target whose ".." components all come first and climb no higher
// than that tree's root.
bool linkStaysInside(const std::string& entry, const std::string& target);

} // namespace ReleaseArchive

} // namespace kv
