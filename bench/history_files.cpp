// Loading and saving the history files at 10 000 and 100 000 entries, decoding measured beside the
// plain JSON parse of the same bytes, and the main thread's share of a save.
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace kv;

void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_history_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A history like a busy user's: sensor sessions, device events and a capture file now and then.
QList<WatchEvent> history(int n) {
    QList<WatchEvent> out;
    out.reserve(n);
    const Date base(std::chrono::seconds(1'741'944'413));
    for (int i = 0; i < n; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = base - std::chrono::seconds(37LL * i);
        e.end = e.start + std::chrono::seconds(i % 300);
        if (i % 10 == 9) {
            e.device = DeviceKind::screenshot;
            e.title = QStringLiteral("Screenshot saved");
            e.detail = QStringLiteral("Desktop");
            CaptureFile f;
            f.path = QStringLiteral("/home/me/Desktop/Screenshot %1.png").arg(i);
            f.createdAt = e.start;
            f.modifiedAt = e.start;
            f.fileType = QStringLiteral("public.png");
            f.byteCount = 123456 + i;
            f.evidence = CaptureFile::kTagEvidence;
            e.captureFile = f;
        } else if (i % 3 == 0) {
            e.device = DeviceKind::keyboard;
            e.title = QStringLiteral("Keyboard used");
            e.detail = QStringLiteral("Built-in Keyboard · 14 keys");
            e.whileAway = true;
        } else {
            e.sensor = kAllSensors[i % 4];
            e.bundleID = QStringLiteral("com.example.app%1").arg(i % 40);
            e.appName = QStringLiteral("Example App %1").arg(i % 40);
            e.firstTime = i % 97 == 0;
        }
        out.append(std::move(e));
    }
    return out;
}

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

void BM_Save(benchmark::State& state) {
    const QList<WatchEvent> events = history(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("events.json");
    for (auto _ : state) benchmark::DoNotOptimize(writeOwnerOnlyFile(path, HistoryFiles::encodeEvents(events)));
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

// The whole start-up load: folder checks, reading, decoding, sorting.
void BM_Load(benchmark::State& state) {
    ensureApp();
    QTemporaryDir dir;
    writeOwnerOnlyFile(dir.filePath("events.json"), encoded(int(state.range(0))));
    QtScheduler scheduler;
    for (auto _ : state) {
        EventStore store(dir.path(), Clock::system(), scheduler);
        benchmark::DoNotOptimize(store.events().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Decoding beside the plain JSON parse of the same bytes, in one run: each iteration times both
// (in alternating order), and `ratio` is decode time / parse time over the whole run.
void BM_DecodeVsParse(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QByteArray& bytes = encoded(int(state.range(0)));
    double parse = 0, decode = 0;
    bool parseFirst = true;
    for (auto _ : state) {
        const auto timeParse = [&] {
            const auto t = Clock::now();
            benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
            parse += std::chrono::duration<double>(Clock::now() - t).count();
        };
        const auto timeDecode = [&] {
            const auto t = Clock::now();
            benchmark::DoNotOptimize(HistoryFiles::decodeEvents(bytes));
            decode += std::chrono::duration<double>(Clock::now() - t).count();
        };
        if (parseFirst) { timeParse(); timeDecode(); } else { timeDecode(); timeParse(); }
        parseFirst = !parseFirst;
    }
    state.counters["parse_ms"] = 1000 * parse / double(state.iterations());
    state.counters["decode_ms"] = 1000 * decode / double(state.iterations());
    state.counters["ratio"] = decode / parse;
}

// What a save costs the main thread: a new entry, the debounced flush handing the history to the
// writer, and the next entry arriving while the writer is still encoding. The writer is idle
// before each measured cycle.
void BM_SaveCycleOnMainThread(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ensureApp();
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
        state.PauseTiming();
        store.flush(true);
        const WatchEvent first = entry(), second = entry();
        state.ResumeTiming();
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
    }
    store.flush(true);
    const auto perCycle = [&](double total) { return 1000 * total / double(state.iterations()); };
    state.counters["insert_ms"] = perCycle(firstInsert);
    state.counters["flush_ms"] = perCycle(flush);
    state.counters["next_insert_ms"] = perCycle(nextInsert);
}

} // namespace

BENCHMARK(BM_Encode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVsParse)->Arg(10'000)->Arg(100'000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCycleOnMainThread)->Arg(10'000)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond);
