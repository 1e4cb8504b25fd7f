// Stands in for lsof in the runner's tests. The runner's fixed prefix (eight arguments) is skipped;
// the caller's arguments are steps run in order:
//   argv            writes every argument it was given, each followed by NUL
//   out N           writes N bytes
//   err TEXT        writes TEXT and a line feed to standard error
//   pidfile PATH    writes its process id into PATH
//   trapterm PATH   on SIGTERM creates PATH and carries on
//   touch PATH      creates PATH (tells the test the steps before it have been taken)
//   closeout        closes its standard output
//   hang            waits for signals forever
//   kill            ends itself with SIGKILL
//   exit N          exits with status N (the end of the steps exits with 0)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char* termMarker = nullptr;

void onTerm(int) {
    const int fd = ::open(termMarker, O_CREAT | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) std::_Exit(9);
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    constexpr int kFixed = 8;
    for (int i = 1 + kFixed; i < argc; ++i) {
        const std::string step = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (step == "argv") {
            for (int j = 1; j < argc; ++j) writeAll(1, argv[j], std::strlen(argv[j]) + 1);
        } else if (step == "out") {
            std::string block(65536, 'x');
            for (long left = std::atol(next()); left > 0; left -= static_cast<long>(block.size()))
                writeAll(1, block.data(), static_cast<size_t>(std::min<long>(left, static_cast<long>(block.size()))));
        } else if (step == "err") {
            const char* text = next();
            writeAll(2, text, std::strlen(text));
            writeAll(2, "\n", 1);
        } else if (step == "pidfile") {
            FILE* f = std::fopen(next(), "w");
            if (!f) return 8;
            std::fprintf(f, "%d", static_cast<int>(::getpid()));
            std::fclose(f);
        } else if (step == "trapterm") {
            termMarker = next();
            struct sigaction action {};
            action.sa_handler = onTerm;
            ::sigaction(SIGTERM, &action, nullptr);
        } else if (step == "touch") {
            const int fd = ::open(next(), O_CREAT | O_WRONLY, 0600);
            if (fd >= 0) ::close(fd);
        } else if (step == "closeout") {
            ::close(1);
        } else if (step == "hang") {
            for (;;) ::pause();
        } else if (step == "kill") {
            ::kill(::getpid(), SIGKILL);
        } else if (step == "exit") {
            return std::atoi(next());
        }
    }
    return 0;
}
