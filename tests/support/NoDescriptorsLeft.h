#pragma once
// Every descriptor the process may open is taken while this lives: the soft open-files limit is
// brought down to what is open plus a few, and those few are filled. Both are given back at the end.
// Tests use it to show what happens where a descriptor (a pipe, a thread's wake-up) cannot be made.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace kv::test {

class NoDescriptorsLeft {
public:
    // Why a test cannot run out of descriptors in this build, or nothing. Under the sanitizers the
    // undefined-behaviour checker makes a pipe to read an object's type before it trusts a virtual
    // call, and with no descriptor left it reports every such call as one on a wrong type.
    static const char* unusableBecause() {
#if defined(__SANITIZE_ADDRESS__)
        return "the sanitizers' type check needs descriptors of its own";
#else
        return nullptr;
#endif
    }

    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        int highest = 0;
        for (int fd = 0; fd < 4096; ++fd)
            if (::fcntl(fd, F_GETFD) != -1) highest = fd;
        struct rlimit lower = before_;
        lower.rlim_cur = rlim_t(highest + 16);
        ::setrlimit(RLIMIT_NOFILE, &lower);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            taken_.push_back(fd);
        }
    }
    ~NoDescriptorsLeft() {
        for (const int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

    // Gives one descriptor back.
    void giveOneBack() {
        if (taken_.empty()) return;
        ::close(taken_.back());
        taken_.pop_back();
    }

private:
    struct rlimit before_ {};
    std::vector<int> taken_;
};

} // namespace kv::test
