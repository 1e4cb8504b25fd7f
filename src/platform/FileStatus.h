#pragma once
// What the capture rules read of one file, without following a final symbolic link: its type,
// size, birth and modification times, and an identity that survives a rename within one volume.
#include "platform/Date.h"

#include <QtGlobal>

#include <optional>
#include <string>

namespace kv {

struct FileStatus {
    enum class Type { regular, directory, symlink, other };
    Type type = Type::other;
    qint64 size = 0;
    std::optional<Date> created;  // birth time; absent when unknown or not after 1970
    std::optional<Date> modified; // content modification time, under the same rule
    // Device, inode, birth seconds and birth nanoseconds in decimal, joined by ":".
    std::string identity;
};

// The status of `path` itself (a link is not followed). No value on failure, with *error set to errno.
std::optional<FileStatus> fileStatus(const std::string& path, int* error = nullptr);
// The status of the entry `name` of the open folder `dirFd` (a link is not followed).
std::optional<FileStatus> fileStatusAt(int dirFd, const std::string& name, int* error = nullptr);

} // namespace kv
