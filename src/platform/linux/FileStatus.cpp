/*
 * Makes one statx call and turns the answer into type, size, dates and an identity string. The
 * plain path form goes through the folder-relative one with AT_FDCWD, and both describe a symlink
 * itself, not its target. Failure gives nullopt with errno in `error`; success stores 0 there.
 */
#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace kv {

namespace {

std::optional<Date> dateOf(const statx_timestamp& t) {
    // Zero also stands for a missing birth time, so a time at or before the 1970 epoch yields no
    // date.
    if (t.tv_sec <= 0) return std::nullopt;
    return Date(std::chrono::seconds(t.tv_sec)) + Micros(t.tv_nsec / 1000);
}

} // namespace

std::optional<FileStatus> fileStatus(const std::string& path, int* error) {
    return fileStatusAt(AT_FDCWD, path, error);
}

std::optional<FileStatus> fileStatusAt(int dirFd, const std::string& name, int* error) {
    struct statx sx {};
    if (::statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    FileStatus s;
    switch (sx.stx_mode & S_IFMT) {
    case S_IFREG: s.type = FileStatus::Type::regular; break;
    case S_IFDIR: s.type = FileStatus::Type::directory; break;
    case S_IFLNK: s.type = FileStatus::Type::symlink; break;
    default: s.type = FileStatus::Type::other; break;
    }
    s.size = static_cast<qint64>(sx.stx_size);
    // Stays zero where the file system reports no birth time: `created` is then empty and the
    // identity ends in ":0:0".
    statx_timestamp birth{};
    if (sx.stx_mask & STATX_BTIME) birth = sx.stx_btime;
    s.created = dateOf(birth);
    s.modified = dateOf(sx.stx_mtime);
    const unsigned long long dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    s.identity = std::to_string(dev) + ":" + std::to_string(sx.stx_ino) + ":" + std::to_string(birth.tv_sec) + ":" +
                 std::to_string(birth.tv_nsec);
    if (error) *error = 0;
    return s;
}

} // namespace kv
