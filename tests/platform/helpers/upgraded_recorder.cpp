// Records from a Pulse source through libpulse, as a program with a desktop entry would. Given
// "--upgraded", it first removes its own executable from disk, as a package upgrade replaces the file of
// a program that is running; libpulse then states its binary as "<name> (deleted)". Says "recording"
// once the stream is up and records until it is ended.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* device = nullptr;
    bool upgraded = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--upgraded") == 0) upgraded = true;
        else device = argv[i];
    }
    if (upgraded) {
        char path[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return 3;
        path[n] = 0;
        if (unlink(path) != 0) return 3;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 8000, 1};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Upgraded Recorder", PA_STREAM_RECORD, device, "record", &spec, nullptr, nullptr, &error);
    if (!stream) {
        std::fprintf(stderr, "%s\n", pa_strerror(error));
        return 4;
    }
    std::puts("recording");
    std::fflush(stdout);
    char buffer[1600];
    while (pa_simple_read(stream, buffer, sizeof buffer, &error) == 0) {
    }
    pa_simple_free(stream);
    return 5;
}
