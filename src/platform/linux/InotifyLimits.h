#pragma once
// What the per-user inotify watch limit leaves for one more watcher.
#include <cstddef>
#include <string>

namespace kv {

// The watches the current user's processes hold, counted from /proc (`procRoot` for tests).
std::size_t inotifyWatchesInUse(const std::string& procRoot = "/proc");

// Whether this process runs in the initial user namespace: only there does the uid map hand every
// id to itself ("0 0 4294967295"). `procRoot` for tests.
bool inInitialUserNamespace(const std::string& procRoot = "/proc");

// The per-user watch limit that applies to this process, and the setting that holds it as sysctl
// names it.
struct InotifyWatchLimit {
    std::size_t watches = 8192; // the kernel's smallest default, where nothing can be read
    std::string setting = "fs.inotify.max_user_watches";
};
// The lower of the process's user namespace's own limit (`user.max_inotify_watches`, lower in a
// container or sandbox) and the init namespace's (`fs.inotify.max_user_watches`), both charged for
// every watch. In the initial namespace the two are one setting, known by its `fs.inotify` name; in
// another, the namespace's own setting is named unless the init namespace's is the lower.
InotifyWatchLimit inotifyWatchLimit(const std::string& procRoot = "/proc");
// Half of what that limit leaves, so that other programs can still watch what they need.
std::size_t inotifyWatchBudget(const InotifyWatchLimit& limit, const std::string& procRoot = "/proc");

} // namespace kv
