// Runs the inotify watcher inside a new user namespace whose watch limit is lowered, the way a
// container or sandbox lowers it, then counts how many watches another program can still add.
// Usage: watch_in_namespace <limit> <tree> <other-folder holding o0, o1, ...> [budget]
// Prints "limit=<read limit> held=<watches held> others=<watches the other instance got>
// setting=<the limit's sysctl name>";
// exits 77 when no user namespace can be made here.
#include "platform/linux/InotifyLimits.h"
#include "platform/linux/InotifyWatcher.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER) != 0) {
        std::puts("no user namespace");
        return 77;
    }
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n") ||
        !writeFile("/proc/sys/user/max_inotify_watches", std::string(argv[1]) + "\n")) {
        std::puts("no namespace limit");
        return 77;
    }

    kv::InotifyWatcher watcher;
    if (!watcher.start(argv[2])) return 3;
    if (argc > 4) watcher.setWatchBudget(std::strtoul(argv[4], nullptr, 10));
    watcher.watchTree();

    // Another program watching one folder after another until the limit stops it.
    const int other = ::inotify_init1(IN_CLOEXEC);
    int others = 0;
    for (int i = 0;; ++i) {
        const std::string dir = std::string(argv[3]) + "/o" + std::to_string(i);
        if (::inotify_add_watch(other, dir.c_str(), IN_CREATE) < 0) break; // the limit, or no more folders
        ++others;
    }
    const kv::InotifyWatchLimit limit = kv::inotifyWatchLimit();
    std::printf("limit=%zu held=%zu others=%d setting=%s\n", limit.watches, watcher.watchCount(), others,
                limit.setting.c_str());
    return 0;
}
