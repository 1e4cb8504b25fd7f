#pragma once
// What the per-user inotify watch limit leaves for one more watcher.
#include <cstddef>
#include <string>

namespace kv {

// The watches the current user's processes hold, counted from /proc (`procRoot` for tests).
std::size_t inotifyWatchesInUse(const std::string& procRoot = "/proc");
// The per-user watch limit that applies to this process: the lower of its user namespace's own limit
// (`user/max_inotify_watches`, lower in a container or sandbox) and the init namespace's
// (`fs/inotify/max_user_watches`), both charged for every watch; `procSys` for tests.
std::size_t inotifyWatchLimit(const std::string& procSys = "/proc/sys");
// Half of what that limit leaves, so that other programs can still watch what they need.
std::size_t inotifyWatchBudget();

} // namespace kv
