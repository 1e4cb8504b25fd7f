#pragma once
// The path of an entry inside a folder, as the folder walkers build it (no doubled "/" under the root).
#include <string>

namespace kv {

inline std::string childPath(const std::string& dir, const char* name) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "/" + std::string at -O2.
    std::string path = dir == "/" ? std::string() : dir;
    path += '/';
    path += name;
    return path;
}

} // namespace kv
