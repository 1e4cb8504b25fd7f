#pragma once
// The path of an entry inside a folder, as the folder walkers build it (no doubled "/" under the root).
#include <string>

namespace kv {

inline std::string childPath(const std::string& dir, const char* name) {
    return dir == "/" ? "/" + std::string(name) : dir + "/" + name;
}

} // namespace kv
