/*
 * Works out how many inotify watches this process may still take, from files below a proc folder.
 * The budget is the limit less the watches found in use, halved. Usage is summed over the
 * processes owned by the effective user, and whatever cannot be opened or read adds nothing, so
 * the count can fall short.
 */
#include "platform/linux/InotifyLimits.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace kv {

namespace {

bool isNumber(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

std::size_t watchesOfProcess(const std::string& proc) {
    DIR* fds = ::opendir((proc + "/fd").c_str());
    if (!fds) return 0;
    std::size_t count = 0;
    while (const dirent* e = ::readdir(fds)) {
        if (!isNumber(e->d_name)) continue;
        char target[64];
        // readlink does not terminate the text, so one byte is kept free for the zero.
        const ssize_t n = ::readlink((proc + "/fd/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = 0;
        if (std::strcmp(target, "anon_inode:inotify") != 0) continue;
        // The kernel lists one "inotify wd:" line per watch here.
        std::ifstream info(proc + "/fdinfo/" + e->d_name);
        for (std::string line; std::getline(info, line);)
            if (line.rfind("inotify wd:", 0) == 0) ++count;
    }
    ::closedir(fds);
    return count;
}

} // namespace

std::size_t inotifyWatchesInUse(const std::string& procRoot) {
    DIR* d = ::opendir(procRoot.c_str());
    if (!d) return 0;
    const uid_t me = ::geteuid();
    std::size_t total = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!isNumber(e->d_name)) continue;
        const std::string proc = procRoot + "/" + e->d_name;
        struct stat st {};
        // A process may exit during the scan; its failed stat just skips it.
        if (::stat(proc.c_str(), &st) != 0 || st.st_uid != me) continue;
        total += watchesOfProcess(proc);
    }
    ::closedir(d);
    return total;
}

bool inInitialUserNamespace(const std::string& procRoot) {
    std::ifstream map(procRoot + "/self/uid_map");
    std::string inside, outside, count, more;
    if (!(map >> inside >> outside >> count)) return true; // no namespaces here, or nothing to tell
    return inside == "0" && outside == "0" && count == "4294967295" && !(map >> more);
}

InotifyWatchLimit inotifyWatchLimit(const std::string& procRoot) {
    std::optional<std::size_t> own, init;
    std::size_t value = 0;
    if (std::ifstream(procRoot + "/sys/user/max_inotify_watches") >> value) own = value;
    if (std::ifstream(procRoot + "/sys/fs/inotify/max_user_watches") >> value) init = value;
    InotifyWatchLimit limit;
    // With 1000 here and 8192 for init, a container gets 1000 under the `user.` name. With 65536
    // here, the branch below gives 8192 and keeps the default name.
    if (own && (!init || *own <= *init) && !inInitialUserNamespace(procRoot)) {
        limit.watches = *own;
        limit.setting = "user.max_inotify_watches";
    } else if (own || init) {
        // A limit that could not be read becomes SIZE_MAX, so the other one wins.
        limit.watches = std::min(own.value_or(SIZE_MAX), init.value_or(SIZE_MAX));
    }
    return limit;
}

std::size_t inotifyWatchBudget(const InotifyWatchLimit& limit, const std::string& procRoot) {
    const std::size_t used = inotifyWatchesInUse(procRoot);
    // A limit of 8192 with 2192 used leaves 3000. The comparison keeps the unsigned subtraction
    // from wrapping when usage exceeds the limit.
    return used < limit.watches ? (limit.watches - used) / 2 : 0;
}

} // namespace kv
