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

// What a debounced save costs the main thread: the writer thread encodes and writes.
void BM_FlushOnMainThread(benchmark::State& state) {
    ensureApp();
    QTemporaryDir dir;
    QtScheduler scheduler;
    EventStore store(dir.path(), Clock::system(), scheduler);
    for (const WatchEvent& e : history(int(state.range(0)))) store.insert(e);
    store.flush(true);
    const Date base(std::chrono::seconds(1'741'944'413));
    for (auto _ : state) {
        state.PauseTiming();
        store.flush(true); // the writer is idle before each measured save
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = base + std::chrono::seconds(1);
        state.ResumeTiming();
        store.insert(e); // a new entry at the top, as the model adds them
        store.flush(false);
    }
    store.flush(true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Encode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushOnMainThread)->Arg(10'000)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond);
