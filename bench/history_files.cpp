// Loading and saving the history files at 10 000 and 100 000 entries, and the main thread's share of a
// save. Each figure that a noisy machine would blur is also measured beside a baseline in the same
// run: encoding beside QJsonDocument::toJson of the same entries, decoding beside QJsonDocument's
// parse of the same bytes, the whole load beside a plain read of the file. Only what a benchmark names
// is timed: stores are taken down (their writer thread joined) outside the figures.
#include "BenchApplication.h"
#include "MixedHistory.h"
#include "../tests/support/ReferenceHistoryText.h"

#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <malloc.h>
#include <memory>
#include <map>

namespace {

using namespace kv;

using bench::ensureCoreApplication;

QList<WatchEvent> history(int n) { return bench::busyHistory(n); }

const QByteArray& encoded(int n) {
    static std::map<int, QByteArray> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, HistoryFiles::encodeEvents(history(n))).first;
    return it->second;
}

void BM_Encode(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HistoryFiles::encodeEvents(events));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What a save encodes, part by part as the file takes it; here the parts go nowhere.
bool encodeForSave(const QList<WatchEvent>& events) {
    return HistoryFiles::writeEvents(events, [](QByteArrayView part) {
        benchmark::DoNotOptimize(part.data());
        return true;
    });
}

void BM_SaveEncode(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(encodeForSave(events));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A whole save as the writer thread makes it: encoding into the new file, syncing it, renaming it.
void BM_Save(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("events.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeOwnerOnlyFile(
            path, [&](const ByteSink& out) { return HistoryFiles::writeEvents(events, out); }));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_JsonParseOnly(benchmark::State& state) {
    const QByteArray& bytes = encoded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Decode(benchmark::State& state) {
    const QByteArray& bytes = encoded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HistoryFiles::decodeEvents(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole start-up load: folder checks, reading, decoding, sorting. What the previous store freed
// goes back to the system first, so that each load, like the one at start, writes fresh memory.
void BM_Load(benchmark::State& state) {
    ensureCoreApplication();
    QTemporaryDir dir;
    writeOwnerOnlyFile(dir.filePath("events.json"), encoded(int(state.range(0))));
    QtScheduler scheduler;
    for (auto _ : state) {
        malloc_trim(0);
        const auto began = std::chrono::steady_clock::now();
        auto store = std::make_unique<EventStore>(dir.path(), Clock::system(), scheduler);
        benchmark::DoNotOptimize(store->events().size());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        store.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two timed steps per iteration, in alternating order; `ratio` is first / second over the whole run.
// `untimed`, when given, runs after both steps of an iteration (to take down what they made).
template <typename First, typename Second>
void timeBeside(benchmark::State& state, const char* firstName, First first, const char* secondName,
                Second second, const std::function<void()>& untimed = {}) {
    using Clock = std::chrono::steady_clock;
    double a = 0, b = 0;
    bool firstFirst = true;
    for (auto _ : state) {
        double timedA = 0, timedB = 0;
        const auto timeA = [&] {
            const auto t = Clock::now();
            first();
            timedA = std::chrono::duration<double>(Clock::now() - t).count();
            a += timedA;
        };
        const auto timeB = [&] {
            const auto t = Clock::now();
            second();
            timedB = std::chrono::duration<double>(Clock::now() - t).count();
            b += timedB;
        };
        if (firstFirst) { timeA(); timeB(); } else { timeB(); timeA(); }
        firstFirst = !firstFirst;
        state.SetIterationTime(timedA + timedB);
        if (untimed) untimed();
    }
    state.counters[firstName] = 1000 * a / double(state.iterations());
    state.counters[secondName] = 1000 * b / double(state.iterations());
    state.counters["ratio"] = a / b;
}

// Decoding beside the plain JSON parse of the same bytes.
void BM_DecodeVsParse(benchmark::State& state) {
    const QByteArray& bytes = encoded(int(state.range(0)));
    timeBeside(
        state, "decode_ms", [&] { benchmark::DoNotOptimize(HistoryFiles::decodeEvents(bytes)); }, "parse_ms",
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes)); });
}

// The direct writer beside QJsonDocument's compact text of the same entries (the document built
// beforehand, so only the writing is timed), and the first encoder's text must be what it writes.
void BM_EncodeVsToJson(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    if (HistoryFiles::encodeEvents(events) != reference::encodeEvents(events))
        state.SkipWithError("the direct writer differs from the first encoder");
    const QJsonDocument doc(WatchEvent::toJsonArray(events));
    timeBeside(
        state, "encode_ms", [&] { benchmark::DoNotOptimize(HistoryFiles::encodeEvents(events)); }, "toJson_ms",
        [&] { benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact)); });
}

// The save's encoding (as BM_SaveEncode) beside QJsonDocument's compact text of the same entries.
void BM_SaveEncodeVsToJson(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    const QJsonDocument doc(WatchEvent::toJsonArray(events));
    timeBeside(
        state, "encode_ms", [&] { benchmark::DoNotOptimize(encodeForSave(events)); }, "toJson_ms",
        [&] { benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact)); });
}

// The whole start-up load (as BM_Load) beside reading the file's bytes and nothing else.
void BM_LoadVsRead(benchmark::State& state) {
    ensureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("events.json");
    writeOwnerOnlyFile(path, encoded(int(state.range(0))));
    QtScheduler scheduler;
    std::unique_ptr<EventStore> store;
    timeBeside(
        state, "load_ms",
        [&] {
            store = std::make_unique<EventStore>(dir.path(), Clock::system(), scheduler);
            benchmark::DoNotOptimize(store->events().size());
        },
        "read_ms",
        [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll());
        },
        [&] { store.reset(); });
}

// What a save costs the main thread: a new entry, the debounced flush handing the history to the
// writer, and the next entry arriving while the writer is still encoding. The writer is idle
// before each measured cycle.
void BM_SaveCycleOnMainThread(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ensureCoreApplication();
    QTemporaryDir dir;
    QtScheduler scheduler;
    EventStore store(dir.path(), kv::Clock::system(), scheduler);
    for (const WatchEvent& e : history(int(state.range(0)))) store.insert(e);
    const Date base(std::chrono::seconds(1'741'944'413));
    double firstInsert = 0, flush = 0, nextInsert = 0;
    int k = 0;
    const auto entry = [&] {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = base + std::chrono::seconds(++k);
        return e;
    };
    // Once, before measuring: the first entry at the front makes room there for all later ones.
    store.insert(entry());
    store.flush(true);
    for (auto _ : state) {
        store.flush(true);
        const WatchEvent first = entry(), second = entry();
        const auto t0 = Clock::now();
        store.insert(first); // a new entry at the top, as the model adds them
        const auto t1 = Clock::now();
        store.flush(false);
        const auto t2 = Clock::now();
        store.insert(second);
        const auto t3 = Clock::now();
        firstInsert += std::chrono::duration<double>(t1 - t0).count();
        flush += std::chrono::duration<double>(t2 - t1).count();
        nextInsert += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    }
    store.flush(true);
    const auto perCycle = [&](double total) { return 1000 * total / double(state.iterations()); };
    state.counters["insert_ms"] = perCycle(firstInsert);
    state.counters["flush_ms"] = perCycle(flush);
    state.counters["next_insert_ms"] = perCycle(nextInsert);
}

} // namespace

BENCHMARK(BM_Encode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeVsToJson)->Arg(10'000)->Arg(100'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEncode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEncodeVsToJson)->Arg(10'000)->Arg(100'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVsRead)->Arg(10'000)->Arg(100'000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVsParse)->Arg(10'000)->Arg(100'000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCycleOnMainThread)->Arg(10'000)->Arg(100'000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
