/*
 * Compares a command line word for word with one fixed argument list, and prints that list as
 * usage text.
 */
#include "platform/linux/sensorlog/LogToolArguments.h"

#include <cstring>

namespace kv {

namespace {

constexpr const char* kArguments[] = {
    "stream", "--style", "ndjson", "--level", "default", "--predicate",
    "process == \"ControlCenter\" AND eventMessage CONTAINS \"activity attributions changed\""};

} // namespace

bool isLogToolArguments(int argc, const char* const* argv) {
    // The program name and seven arguments; this keeps argv[i + 1] in range.
    if (argc != 8) return false;
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(argv[i + 1], kArguments[i]) != 0) return false;
    return true;
}

QByteArray logToolUsage() {
    QByteArray out;
    for (int i = 0; i < 6; ++i) out += QByteArray(kArguments[i]) + ' ';
    // Quoted because it contains spaces.
    return out + '\'' + kArguments[6] + '\'';
}

} // namespace kv
