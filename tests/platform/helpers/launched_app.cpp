// Stands in for an application started by a desktop launcher: it names the desktop entry given as its
// argument in its own environment, as the launcher does, says "ready" and waits for a signal.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string self = std::to_string(getpid());
    const char* named = getenv("GIO_LAUNCHED_DESKTOP_FILE_PID");
    if (!named || self != named) {
        setenv("GIO_LAUNCHED_DESKTOP_FILE", argv[1], 1);
        setenv("GIO_LAUNCHED_DESKTOP_FILE_PID", self.c_str(), 1);
        execv("/proc/self/exe", argv); // the same process, now with the launcher's environment
        return 3;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) pause();
}
