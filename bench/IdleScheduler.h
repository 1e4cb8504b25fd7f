#pragma once
// The tests' scheduler that never fires, for benchmarks.
#include "../tests/support/IdleScheduler.h"

namespace kv::bench {
using test::IdleScheduler;
} // namespace kv::bench
