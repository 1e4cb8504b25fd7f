// Single changes of a loaded history, each timed on its own, over 1 000, 100 000 and 1 000 000 entries
// in one run: the first change after loading, then 10 000 uses (a use starts, then ends: 20 000
// changes, more than the loaded list has room for at its front if the room were fixed), some of them a
// little below the newest entry, with a save handed to the writer every 100 changes. Reported per size:
// the first change, the median and the worst single change, and the worst hand-over of a save, with
// ratios to 1 000 entries; then a quit with nothing new, right after loading and once the writer is
// idle (the quit's whole write included in both). Budget: the worst change within a frame (16 ms) at
// any size, and the first change as cheap as the others.
#include "BenchApplication.h"
#include "HistoryFolder.h"
#include "IdleScheduler.h"
#include "MixedHistory.h"

#include "core/EventStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <vector>

#include <time.h>

namespace {

using namespace kv;
using Steady = std::chrono::steady_clock;

const Date kNow = Date(std::chrono::seconds(1'741'944'413)); // 2025-03-14T09:26:53Z
constexpr std::array<int, 3> kSizes{1'000, 100'000, 1'000'000};

double microsSince(Steady::time_point began) {
    return std::chrono::duration<double, std::micro>(Steady::now() - began).count();
}

// Processor time of this thread, in microseconds: what a change costs whatever else the machine runs.
double threadMicros() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The wall time `f` takes; `cpu` gets the processor time it takes.
template <typename F>
double timed(F&& f, double* cpu = nullptr) {
    const double cpuBegan = cpu ? threadMicros() : 0;
    const auto began = Steady::now();
    f();
    const double wall = microsSince(began);
    if (cpu) *cpu = threadMicros() - cpuBegan;
    return wall;
}

// Until every task handed to the store's writer so far has run.
void waitForWriter(EventStore& store) {
    std::promise<void> idle;
    std::future<void> done = idle.get_future();
    store.writer().perform([&idle] { idle.set_value(); });
    done.wait();
}

struct Figures {
    double first = 0, median = 0, worst = 0, worstCpu = 0, worstSave = 0;
};

Figures changes(const bench::HistoryFolder& dir) {
    bench::IdleScheduler idle; // saves are handed over here, by hand
    EventStore store(dir.path(), Clock::system(), idle);
    Figures f;
    std::vector<double> each, cpu;
    each.reserve(20'000);
    cpu.reserve(20'000);
    double c = 0;
    Date at = kNow + std::chrono::seconds(1);
    f.first = timed([&] { store.insert(bench::liveUse(Sensor::mic, QStringLiteral("First"), at)); });
    for (int use = 0; use < 10'000; ++use) {
        at += std::chrono::seconds(2);
        // One use in ten started a little before the newest entry (a capture found late, say).
        const Date start = use % 10 == 9 ? at - std::chrono::seconds(7) : at;
        const WatchEvent e = bench::liveUse(Sensor::camera, QStringLiteral("Live"), start);
        each.push_back(timed([&] { store.insert(e); }, &c));
        cpu.push_back(c);
        each.push_back(timed([&] { store.endEvent(e.id, at + std::chrono::seconds(1), false); }, &c));
        cpu.push_back(c);
        if (use % 50 == 49) QCoreApplication::processEvents(); // the writer's reports
        if (use % 50 == 49) f.worstSave = std::max(f.worstSave, timed([&] { store.flush(false); }));
    }
    std::sort(each.begin(), each.end());
    f.median = each[each.size() / 2];
    f.worst = each.back();
    f.worstCpu = *std::max_element(cpu.begin(), cpu.end());
    store.flush(true);
    return f;
}

void BM_SingleChangesAcrossSizes(benchmark::State& state) {
    bench::ensureCoreApplication();
    std::array<Figures, 3> figures;
    for (auto _ : state)
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            const bench::HistoryFolder dir(bench::mixedHistory(kSizes[i], kNow));
            figures[i] = changes(dir);
        }
    const char* names[] = {"1k", "100k", "1M"};
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        const std::string n = names[i];
        state.counters["first_us_" + n] = figures[i].first;
        state.counters["median_us_" + n] = figures[i].median;
        state.counters["worst_us_" + n] = figures[i].worst;
        state.counters["worst_cpu_us_" + n] = figures[i].worstCpu;
        state.counters["save_handover_worst_us_" + n] = figures[i].worstSave;
        if (i == 0) continue;
        state.counters["x_first_" + n] = figures[i].first / figures[0].first;
        state.counters["x_median_" + n] = figures[i].median / figures[0].median;
        state.counters["x_worst_" + n] = figures[i].worst / figures[0].worst;
    }
}
BENCHMARK(BM_SingleChangesAcrossSizes)->Iterations(1)->Unit(benchmark::kSecond);

// A quit with nothing new: the store is loaded and the history written whole at once, right after
// loading (while the writer may still read its own copy) and once the writer is idle. The difference
// is what the quit waits on besides its write.
void BM_QuitWithNothingNewAcrossSizes(benchmark::State& state) {
    bench::ensureCoreApplication();
    std::array<double, 3> right{}, later{};
    for (auto _ : state)
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            const bench::HistoryFolder dir(bench::mixedHistory(kSizes[i], kNow));
            bench::IdleScheduler idle;
            {
                EventStore store(dir.path(), Clock::system(), idle);
                right[i] = timed([&] { store.flush(true); });
            }
            EventStore store(dir.path(), Clock::system(), idle);
            waitForWriter(store);
            later[i] = timed([&] { store.flush(true); });
        }
    const char* names[] = {"1k", "100k", "1M"};
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        state.counters[std::string("quit_at_once_ms_") + names[i]] = right[i] / 1e3;
        state.counters[std::string("quit_ms_") + names[i]] = later[i] / 1e3;
    }
}
BENCHMARK(BM_QuitWithNothingNewAcrossSizes)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
