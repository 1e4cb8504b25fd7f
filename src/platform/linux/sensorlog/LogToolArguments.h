#pragma once
// The log tool's command line that the sensor feed passes, which the stand-in accepts and nothing else.
#include <QByteArray>

namespace kv {

// argv[1..] must be exactly: stream --style ndjson --level default --predicate <the feed's predicate>.
bool isLogToolArguments(int argc, const char* const* argv);
// The expected arguments, for a usage message.
QByteArray logToolUsage();

} // namespace kv
