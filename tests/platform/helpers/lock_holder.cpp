// Holds an instance lock as the application does: takes an exclusive flock on the file named by its
// first argument (created 0600), writes "<stage> <pid>\n" into it (the stage from the second argument,
// the pid from the third or else its own), says "ready" and holds the lock until its standard input
// closes or a signal ends it. Exit 3 when the lock is held elsewhere.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int fd = open(argv[1], O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) return 2;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return 3;
    const std::string text = std::string(argv[2]) + ' ' + (argc > 3 ? argv[3] : std::to_string(getpid())) + '\n';
    if (pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size()) || ftruncate(fd, off_t(text.size())) != 0)
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
