// The inspector's parsers over the largest output the lsof runner accepts (2 MiB of field output),
// every entry distinct. Budget: 20 ms per parse.
#include "inspector/ConnectionSnapshot.h"
#include "inspector/FileHolders.h"
#include "inspector/OpenFileQuery.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv;

// The NUL is appended as a char so that it becomes part of the data; a literal "\0" would read as
// an empty string and add nothing.
QByteArray field(const QByteArray& value) { return value + '\0'; }

// Processes of a few sockets each, until the cap is reached.
QByteArray connections() {
    QByteArray out;
    static const char* const names[] = {"Safari", "curl", "Mail", "caf\xc3\xa9", "Slack Helper", "zoom.us"};
    for (int p = 0;; ++p) {
        // Process ids count down from 100000, one per pass, so no two blocks describe the same
        // process.
        QByteArray block = field("p" + QByteArray::number(100000 - p)) + field(QByteArray("c") + names[p % 6]) + "\n";
        for (int s = 0; s < 6; ++s) {
            const QByteArray local = "192.168." + QByteArray::number(p % 250) + "." + QByteArray::number(s) + ":" +
                                     QByteArray::number(40000 + p % 20000);
            const QByteArray remote = s % 2 ? "[2a00:1450:4007:80c::" + QByteArray::number(p, 16) + "]:443"
                                            : "17.42." + QByteArray::number(p % 256) + ".41:993";
            // Sockets 0 and 3 are in SYN_SENT, one of each address form; the other four are
            // established.
            block += field("f" + QByteArray::number(s + 3)) + field("n" + local + "->" + remote) +
                     field(s % 3 ? "TST=ESTABLISHED" : "TST=SYN_SENT") + field("TQR=0") + field("TQS=0") + "\n";
        }
        // A block is added whole or not at all, so the input stays within the cap and ends on a
        // complete process.
        if (out.size() + block.size() > OpenFileQuery::kOutputCap) return out;
        out += block;
    }
}

QByteArray holders() {
    QByteArray out;
    for (int p = 0;; ++p) {
        QByteArray block = field("p" + QByteArray::number(100000 - p)) + field("cworker-" + QByteArray::number(p % 7)) + "\n";
        for (int f = 0; f < 8; ++f) {
            static const char* const modes[] = {"ar", "aw", "au", "a "};
            // The file number p * 8 + f does not repeat, as f stays below 8: p = 3, f = 5 names
            // 29.txt. Every fourth file has a blank access mode.
            block += field("f" + QByteArray::number(f + 3)) + field(modes[f % 4]) +
                     field("n/home/ada/Projects/r\xc3\xa9sum\xc3\xa9/" + QByteArray::number(p * 8 + f) + ".txt") + "\n";
        }
        if (out.size() + block.size() > OpenFileQuery::kOutputCap) return out;
        out += block;
    }
}

void BM_ConnectionSnapshotParse(benchmark::State& state) {
    // Built once before the loop, so only the parsing is timed.
    const QByteArray input = connections();
    std::size_t n = 0;
    for (auto _ : state) {
        n = ConnectionSnapshot::parse(input).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["entries"] = double(n);
    state.counters["bytes"] = double(input.size());
}
BENCHMARK(BM_ConnectionSnapshotParse)->Unit(benchmark::kMillisecond);

void BM_FileHoldersParse(benchmark::State& state) {
    const QByteArray input = holders();
    std::size_t n = 0;
    for (auto _ : state) {
        n = FileHolders::parse(input).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["entries"] = double(n);
    state.counters["bytes"] = double(input.size());
}
BENCHMARK(BM_FileHoldersParse)->Unit(benchmark::kMillisecond);

} // namespace
