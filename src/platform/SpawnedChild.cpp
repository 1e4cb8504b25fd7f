#include "platform/SpawnedChild.h"

#include "platform/DeathSignal.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace kv {

namespace {

// What the child needs between fork and exec, all made before the fork: nothing may allocate there.
// Every descriptor is close-on-exec and above 2, so that duplicating onto 0, 1 and 2 meets none of them.
struct ChildSetup {
    pid_t parent = 0;
    int nullIn = -1, nullOut = -1, output = -1;
    int errorPipe[2] = {-1, -1};
    const char* path = nullptr;
    char* const* argv = nullptr;
};

// Reports `error` to the parent and leaves. Async-signal-safe calls only from here on.
[[noreturn]] void failInChild(const ChildSetup& s, int error) {
    while (::write(s.errorPipe[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The child between fork and exec: from its first line it dies with the thread that started it, so
// the program never runs on after the application, however and whenever that ends.
[[noreturn]] void becomeChild(const ChildSetup& s) {
    if (!endWithStarter(s.parent)) failInChild(s, ECHILD);
    if (::setpgid(0, 0) != 0) failInChild(s, errno);
    // Default handling for every signal (the parent's handlers mean nothing here), then none blocked.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::dup2(s.nullIn, STDIN_FILENO) < 0 || ::dup2(s.output, STDOUT_FILENO) < 0
        || ::dup2(s.nullOut, STDERR_FILENO) < 0)
        failInChild(s, errno);
    ::execve(s.path, s.argv, environ);
    failInChild(s, errno);
}

// A close-on-exec descriptor above 2 for `fd` (which is closed when moved), or -1.
int above2(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

} // namespace

std::optional<SpawnedChild> spawnInOwnGroup(const QString& program, const QStringList& arguments, int stdoutFd,
                                            int& error) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& a : arguments) texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    ChildSetup s;
    s.parent = ::getpid();
    s.path = path.constData();
    s.argv = argv.data();
    // A successful exec closes the error pipe's write end: the parent then reads nothing.
    const auto closeAll = [&s] {
        for (int* fd : {&s.nullIn, &s.nullOut, &s.output, &s.errorPipe[0], &s.errorPipe[1]})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
    };
    s.nullIn = above2(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (s.nullIn >= 0) s.nullOut = above2(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (s.nullOut >= 0) s.output = ::fcntl(stdoutFd, F_DUPFD_CLOEXEC, 3);
    if (s.output >= 0 && ::pipe2(s.errorPipe, O_CLOEXEC) == 0) {
        s.errorPipe[0] = above2(s.errorPipe[0]);
        s.errorPipe[1] = above2(s.errorPipe[1]);
    }
    if (s.errorPipe[0] < 0 || s.errorPipe[1] < 0) {
        error = errno;
        closeAll();
        return std::nullopt;
    }

    // No handler of ours may run in the child before it has set every signal back to the default.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::fork();
    if (pid == 0) becomeChild(s);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        error = forkError;
        closeAll();
        return std::nullopt;
    }

    ::close(std::exchange(s.errorPipe[1], -1));
    int childError = 0;
    ssize_t n;
    while ((n = ::read(s.errorPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    closeAll();
    if (n > 0) {
        // The program never ran: collect the child at once.
        error = n == sizeof childError ? childError : EIO;
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        // Without a way to watch it, the child is of no use: end it and collect it at once.
        error = errno;
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    return SpawnedChild{pid, pidfd};
}

} // namespace kv
