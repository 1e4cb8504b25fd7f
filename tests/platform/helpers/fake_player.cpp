// Stands in for a command-line sound player: appends its arguments, one line per run, to the file
// named by KV_FAKE_PLAYER_LOG; while the file named by KV_FAKE_PLAYER_HOLD exists it keeps "playing"
// (for at most ten seconds).
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* log = std::getenv("KV_FAKE_PLAYER_LOG");
    if (!log) return 2;
    if (FILE* f = std::fopen(log, "a")) {
        for (int i = 1; i < argc; ++i) std::fprintf(f, i > 1 ? "\t%s" : "%s", argv[i]);
        std::fputc('\n', f);
        std::fclose(f);
    }
    if (const char* hold = std::getenv("KV_FAKE_PLAYER_HOLD"))
        for (int i = 0; i < 1000 && access(hold, F_OK) == 0; ++i) usleep(10'000);
    return 0;
}
