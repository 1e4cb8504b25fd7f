#pragma once
// What the per-user inotify watch limit leaves for one more watcher.
#include <cstddef>
#include <string>

namespace kv {

// The watches the current user's processes hold, counted from /proc (`procRoot` for tests).
std::size_t inotifyWatchesInUse(const std::string& procRoot = "/proc");
// Half of what the per-user limit leaves, so that other programs can still watch what they need.
std::size_t inotifyWatchBudget();

} // namespace kv
