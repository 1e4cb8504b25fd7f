// Starts a program as the application starts its sensor feed, from a process that then dies, and tells
// how the program ended. This process adopts what its child leaves behind, so it sees the program end.
//
//   dying_starter at-once <program> [arguments...]
//       the starting process exits as soon as the start returns, before the program may have run a line
//   dying_starter after:<text> <program> [arguments...]
//       the starting process waits for a line of output holding <text>, then is killed (SIGKILL)
//
// Prints one line: "ended signal <n>", "ended exit <n>", "not started <errno>", or "still running"
// after 20 s (the program is then killed, with its process group).
#include "platform/SpawnedChild.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLimitMs = 20000;

// The starting process: starts the program with its output on `output`, sends its pid (or minus the
// error number) on `report`, and dies as `when` says.
[[noreturn]] void starter(const std::string& when, int argc, char** argv, int output, int reader, int report) {
    QStringList arguments;
    for (int i = 3; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int error = 0;
    const auto child = kv::spawnInOwnGroup(QString::fromLocal8Bit(argv[2]), arguments, output, error);
    const long sent = child ? long(child->pid) : -long(error);
    [[maybe_unused]] const ssize_t n = ::write(report, &sent, sizeof sent);
    if (!child || when == "at-once") ::_exit(0);
    const std::string text = when.substr(std::strlen("after:"));
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got <= 0) ::_exit(1);
        seen.append(buffer, std::size_t(got));
        const std::size_t at = seen.find(text);
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) break;
    }
    ::raise(SIGKILL);
    ::_exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dying_starter at-once|after:TEXT PROGRAM [ARGUMENTS...]\n");
        return 64;
    }
    const std::string when = argv[1];
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // This process keeps the output's read end open, so the program never sees its reader go.
    int output[2], report[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) return 1;
    const pid_t starting = ::fork();
    if (starting < 0) return 1;
    if (starting == 0) starter(when, argc, argv, output[1], output[0], report[1]);
    ::close(output[1]);
    ::close(report[1]);
    ::waitpid(starting, nullptr, 0);
    long started = 0;
    if (::read(report[0], &started, sizeof started) != sizeof started) return 1;
    if (started <= 0) {
        std::printf("not started %ld\n", -started);
        return 0;
    }
    const pid_t program = pid_t(started);
    // The program, wherever it is now, is ours to collect: its parent is gone.
    const int pidfd = int(::syscall(SYS_pidfd_open, program, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&p, 1, kLimitMs) == 1;
    if (!ended) std::printf("still running\n");
    // The program and whatever it left in its group end now; the group is ours while the program is
    // not yet collected.
    ::kill(-program, SIGKILL);
    ::kill(program, SIGKILL);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (ended && WIFSIGNALED(status)) std::printf("ended signal %d\n", WTERMSIG(status));
    else if (ended) std::printf("ended exit %d\n", WEXITSTATUS(status));
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    return 0;
}
