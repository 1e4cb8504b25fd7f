// Holds the files named by its arguments open (read-only), says "ready" and waits until its standard
// input closes or a signal ends it.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        // Twice: the second open is announced only once the first descriptor is in place.
        for (int k = 0; k < 2; ++k)
            if (open(argv[i], O_RDONLY | O_NONBLOCK) < 0) return 2;
    std::puts("ready");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
