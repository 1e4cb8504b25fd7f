/*
 * Opens folders below a root descriptor without following symbolic links or leaving the root.
 * openBeneath() lets the kernel enforce this in one openat2 call and, where that call does not
 * exist, hands over to openBeneathByComponents(), which walks the path one name at a time.
 * Failures come back as an empty descriptor with the error number in the optional `error`.
 */
#include "platform/BeneathRoot.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace kv {

namespace {

// O_NOFOLLOW guards only the last name of a path; links in earlier names are stopped by the
// resolve flags or by the walk.
constexpr int kAlways = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

UniqueFd failed(int err, int* error) {
    if (error) *error = err;
    return UniqueFd();
}

UniqueFd opened(int fd, int* error) {
    if (fd < 0) return failed(errno, error);
    if (error) *error = 0;
    return UniqueFd(fd);
}

// Cleared once the kernel said it has no openat2, so later calls go straight to the fallback.
std::atomic<bool> haveOpenat2{true};

} // namespace

UniqueFd openRootFolder(const std::string& root, int* error) {
    return opened(::open(root.c_str(), O_PATH | kAlways), error);
}

std::string_view relativeTo(std::string_view root, std::string_view path) {
    // Only lengths are compared, so `path` must already lie under `root`: "/a/b" and "/a/b/c/d"
    // give "c/d". Equal paths give an empty result, which openBeneath() takes as the root itself.
    if (path.size() <= root.size()) return {};
    path.remove_prefix(root.size());
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path;
}

UniqueFd openBeneath(int rootFd, std::string_view relative, int flags, int* error) {
    if (haveOpenat2.load(std::memory_order_relaxed)) {
        const std::string rel = relative.empty() ? std::string(".") : std::string(relative);
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | kAlways);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how);
        // Only ENOSYS leads to the fallback; any other error is the kernel's verdict on this path
        // and is returned as it is.
        if (fd >= 0 || errno != ENOSYS) return opened(static_cast<int>(fd), error);
        haveOpenat2.store(false, std::memory_order_relaxed);
    }
    return openBeneathByComponents(rootFd, relative, flags, error);
}

UniqueFd openBeneathByComponents(int rootFd, std::string_view relative, int flags, int* error) {
    std::vector<std::string> names;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view name = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        // Refused even where it would stay below the root: "a/../b" fails here with EXDEV before
        // anything is opened, though openat2 can resolve it.
        if (name == "..") return failed(EXDEV, error);
        if (!name.empty() && name != ".") names.emplace_back(name);
    }
    if (names.empty()) return opened(::openat(rootFd, ".", flags | kAlways), error);
    UniqueFd current;
    int at = rootFd;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i].c_str();
        // For "a/b/c", a and b are opened with O_PATH, which needs no read permission on them, and
        // only c gets the caller's flags.
        const int fd = ::openat(at, name, (i + 1 == names.size() ? flags : O_PATH) | kAlways);
        if (fd < 0) {
            // O_PATH | O_DIRECTORY on a link says ENOTDIR; openat2 says ELOOP for a link on the way.
            int err = errno;
            struct stat st {};
            if (err == ENOTDIR && i + 1 < names.size() && ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                err = ELOOP;
            return failed(err, error);
        }
        // The former folder is let go only after the next was opened from it. rootFd is never put
        // in `current`, so it stays the caller's.
        current.reset(fd);
        at = fd;
    }
    if (error) *error = 0;
    return current;
}

std::uint64_t mountOf(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0) {
        // A kernel that does not know mount ids succeeds but leaves this bit unset; the device
        // number then stands in, which cannot tell two mounts of one file system apart.
        if (sx.stx_mask & STATX_MNT_ID) return sx.stx_mnt_id;
        return makedev(sx.stx_dev_major, sx.stx_dev_minor);
    }
    return 0;
}

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace kv
