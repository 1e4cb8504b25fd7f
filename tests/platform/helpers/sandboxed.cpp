// Runs a program the way a Flatpak sandbox does, as far as a sound server can tell: in a pid namespace
// of its own (so the pid it states is a small number of that namespace) and under a root of its own
// whose /.flatpak-info names the application. The root is a tmpfs in a mount namespace of its own with the
// host's /usr, /etc, /tmp and /dev bound into it, so the host's files are untouched.
// Usage: sandboxed <application id> <program> [arguments...]
// Exits 77 when no namespace or mount can be made here (not root); ends the program with itself.
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace {

volatile pid_t child = 0;

bool writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In the new namespaces: builds the root and runs the program in it.
[[noreturn]] void enter(const std::string& root, const char* appId, char** program) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto fail = [](const char* what) {
        std::perror(what);
        std::_Exit(77);
    };
    if (::unshare(CLONE_NEWNS) != 0) fail("mount namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private mounts");
    if (::mount("sandbox", root.c_str(), "tmpfs", 0, "mode=0755") != 0) fail("tmpfs");
    for (const char* dir : {"usr", "etc", "tmp", "dev"}) {
        const std::string inside = root + "/" + dir;
        ::mkdir(inside.c_str(), 0755);
        if (::mount((std::string("/") + dir).c_str(), inside.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) fail(dir);
    }
    // Debian's merged /usr: the top-level program and library folders are links into it.
    for (const char* link : {"bin", "sbin", "lib", "lib32", "lib64", "libx32"}) {
        char target[256];
        const ssize_t n = ::readlink((std::string("/") + link).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        ::symlink(target, (root + "/" + link).c_str());
    }
    const std::string proc = root + "/proc";
    ::mkdir(proc.c_str(), 0555);
    if (::mount("proc", proc.c_str(), "proc", 0, nullptr) != 0) fail("proc");
    if (!writeFile(root + "/.flatpak-info", std::string("[Application]\nname=") + appId + "\n")) fail("flatpak-info");
    if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) fail("chroot");
    ::execvp(program[0], program);
    std::perror("exec");
    std::_Exit(127);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    char folder[] = "/tmp/kv-sandbox-XXXXXX";
    if (!::mkdtemp(folder)) return 77;
    const std::string root = folder;
    if (::unshare(CLONE_NEWPID) != 0) {
        ::rmdir(folder);
        std::perror("unshare");
        return 77;
    }
    struct sigaction term {};
    term.sa_handler = [](int) {
        if (child > 0) ::kill(child, SIGKILL);
    };
    ::sigaction(SIGTERM, &term, nullptr);
    ::sigaction(SIGINT, &term, nullptr);
    const pid_t pid = ::fork(); // the first process of the new pid namespace
    if (pid < 0) return 77;
    if (pid == 0) enter(root, argv[1], argv + 2);
    child = pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    ::rmdir(folder);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
