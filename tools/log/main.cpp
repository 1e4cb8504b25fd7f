// Stand-in for the macOS `log` tool: checks its arguments and replays a scenario of ndjson lines.
// See README.md next to this file for the scenario format.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr const char* kPredicate =
    "process == \"ControlCenter\" AND eventMessage CONTAINS \"activity attributions changed\"";
constexpr const char* kScenarioVariable = "KESTRAVINE_LOG_SCENARIO";

constexpr int kUsage = 64;
constexpr int kNoInput = 66;

bool stdoutOpen = true;

void writeAll(std::string_view bytes) {
    if (!stdoutOpen) return;
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            std::_Exit(0); // the reader went away
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

[[noreturn]] void waitForever() {
    for (;;) ::pause();
}

void pauseFor(double seconds) {
    if (!(seconds > 0)) return;
    timespec ts{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Waits until `name`, relative to $HOME, exists: lets a test hold the next report until it is ready.
void awaitFile(std::string_view name) {
    const char* home = std::getenv("HOME");
    const std::string path = std::string(home ? home : ".") + "/" + std::string(name);
    while (::access(path.c_str(), F_OK) != 0) pauseFor(0.05);
}

bool argumentsAreTheFeeds(int argc, char** argv) {
    const char* expected[] = {"stream", "--style", "ndjson", "--level", "default", "--predicate", kPredicate};
    if (argc != 8) return false;
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(argv[i + 1], expected[i]) != 0) return false;
    return true;
}

long number(std::string_view text) {
    return std::strtol(std::string(text).c_str(), nullptr, 10);
}

std::string_view argumentOf(std::string_view line, std::string_view directive) {
    std::string_view rest = line.substr(directive.size());
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Writes one scenario line that is not a directive.
std::string lineText(std::string_view line) {
    if (startsWith(line, "@line")) return std::string(argumentOf(line, "@line")) + "\n";
    return std::string(line) + "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (!argumentsAreTheFeeds(argc, argv)) {
        std::fprintf(stderr, "log: this stand-in only runs: log stream --style ndjson --level default "
                             "--predicate '%s'\n", kPredicate);
        return kUsage;
    }
    // Never outlive what started us, whatever it dies of. The application sets this before we run;
    // setting it again here covers a start by anything else.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return 0;

    writeAll(std::string("Filtering the log data using \"") + kPredicate + "\"\n");

    const char* path = std::getenv(kScenarioVariable);
    if (!path || !*path) waitForever();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "log: cannot read the scenario %s: %s\n", path, std::strerror(errno));
        return kNoInput;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (startsWith(line, "#")) continue;
        if (!startsWith(line, "@") || startsWith(line, "@line")) {
            writeAll(lineText(line));
        } else if (startsWith(line, "@pause")) {
            pauseFor(std::strtod(std::string(argumentOf(line, "@pause")).c_str(), nullptr));
        } else if (startsWith(line, "@await-file")) {
            awaitFile(argumentOf(line, "@await-file"));
        } else if (startsWith(line, "@chunk")) {
            writeAll(argumentOf(line, "@chunk"));
        } else if (line == "@lf") {
            writeAll("\n");
        } else if (startsWith(line, "@long")) {
            writeAll(std::string(static_cast<std::size_t>(number(argumentOf(line, "@long"))), 'x'));
        } else if (startsWith(line, "@burst")) {
            std::string burst;
            const long n = number(argumentOf(line, "@burst"));
            for (long k = 0; k < n && i + 1 < lines.size(); ++k) burst += lineText(lines[++i]);
            writeAll(burst);
        } else if (line == "@close-stdout") {
            ::close(STDOUT_FILENO);
            stdoutOpen = false;
        } else if (line == "@helper") {
            // A process left behind: it shares the output and keeps writing after the tool has gone.
            if (::fork() == 0) {
                for (;;) writeAll("helper output\n");
            }
        } else if (startsWith(line, "@escape")) {
            // A helper that leaves the tool's process group and session, tells where it is, and
            // waits until terminated.
            if (::fork() == 0) {
                ::setsid();
                const char* home = std::getenv("HOME");
                const std::string path = std::string(home ? home : ".") + "/" + std::string(argumentOf(line, "@escape"));
                const std::string temporary = path + ".part";
                std::ofstream(temporary) << ::getpid() << "\n";
                ::rename(temporary.c_str(), path.c_str());
                waitForever();
            }
        } else if (line == "@hold-term") {
            // Caught, not ignored: an ignored SIGTERM would pass on to what the tool starts.
            struct sigaction held {};
            held.sa_handler = [](int) {};
            ::sigaction(SIGTERM, &held, nullptr);
        } else if (startsWith(line, "@exit")) {
            std::_Exit(static_cast<int>(number(argumentOf(line, "@exit"))));
        } else if (line == "@wait") {
            waitForever();
        } else {
            std::fprintf(stderr, "log: unknown directive in the scenario: %s\n", lines[i].c_str());
            return kUsage;
        }
    }
    waitForever();
}
