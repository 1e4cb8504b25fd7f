#pragma once
// Folders opened below a watched root without following a symbolic link anywhere on the way, so
// that a folder swapped for a link (to "/", say) between an event and its handling leads nowhere
// instead of out of the tree. Reads are then made relative to the folder's descriptor.
#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The root folder itself, as a path-only descriptor (a final link is not followed).
UniqueFd openRootFolder(const std::string& root, int* error = nullptr);

// The folder `relative` (components joined by "/", "" for the root itself) below the folder
// `rootFd`, opened with `flags` (O_PATH or O_RDONLY; O_DIRECTORY, O_NOFOLLOW and O_CLOEXEC are
// added). Fails with ELOOP when a component is a symbolic link (ENOTDIR when it is the last one),
// EXDEV when ".." would leave the root, and with the error of the failing step otherwise (ENOENT,
// ENOTDIR, EACCES, ...).
UniqueFd openBeneath(int rootFd, std::string_view relative, int flags, int* error = nullptr);
// The same by one openat per component, where the kernel lacks openat2.
UniqueFd openBeneathByComponents(int rootFd, std::string_view relative, int flags, int* error = nullptr);

// `path` relative to `root` (both absolute, `path` at or below `root`): "" for the root itself.
std::string_view relativeTo(std::string_view root, std::string_view path);

// Which mounted file system an open file lies on: the mount id where the kernel tells it, else the device.
std::uint64_t mountOf(int fd);

// The path through which the kernel reaches the open file `fd` itself, for calls that take only paths.
std::string descriptorPath(int fd);

} // namespace kv
