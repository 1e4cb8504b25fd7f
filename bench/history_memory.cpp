// What a loaded history holds in memory: the resident size this process gains by opening a store on a
// file of 100 000 entries, and that size per entry; beside it, the size with the writer thread's own
// copy of the entries, which it reads from the file meanwhile. The first counts the file's pages the
// store is still reading through (they are let go when the writer has read them too); the second
// does not. A program of its own, so that nothing measured
// before it has grown the heap.
#include "MixedHistory.h"
#include "ResidentSize.h"

#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "platform/QtScheduler.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <malloc.h>
#include <memory>

namespace {

using namespace kv;

void BM_LoadedStoreResident(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_history_memory";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const int n = int(state.range(0));
    QTemporaryDir dir;
    {
        // Written from a child scope: the entries made for the file are gone before measuring.
        writeOwnerOnlyFile(dir.filePath("events.json"), HistoryFiles::encodeEvents(bench::busyHistory(n)));
    }
    // What they freed goes back to the system, so that the store's memory is not counted as reused.
    malloc_trim(0);
    QtScheduler scheduler;
    double gained = 0, process = 0, withWriter = 0;
    for (auto _ : state) {
        const double before = bench::residentBytes();
        const auto began = std::chrono::steady_clock::now();
        auto store = std::make_unique<EventStore>(dir.path(), Clock::system(), scheduler);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        process = bench::residentBytes();
        gained = process - before;
        benchmark::DoNotOptimize(store->events().size());
        // The writer thread's own copy, read meanwhile: not timed, and given apart.
        std::promise<void> read;
        store->writer().perform([&read] { read.set_value(); });
        read.get_future().wait();
        withWriter = bench::residentBytes() - before;
        store.reset(); // not timed: the time is the load's
    }
    state.counters["store_MB"] = gained / 1e6;
    state.counters["with_writer_copy_MB"] = withWriter / 1e6;
    state.counters["bytes_per_event"] = gained / n;
    state.counters["process_MB"] = process / 1e6;
}

} // namespace

BENCHMARK(BM_LoadedStoreResident)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
