// Encoding and decoding a history of 100 000 entries: the JSON objects alone, and the whole
// round trip through compact JSON text as the history file holds it.
#include "records/WatchEvent.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Times encoding and decoding of one synthetic list of entries, as JSON objects and as compact
// text. All four benchmarks share the list that events() builds on first use, so their figures
// describe the same data. Each reports items as iterations times kCount, and the decoders also
// check that no entry was lost.
constexpr int kCount = 100'000;

// A realistic mix: mostly sensor sessions, then device events, some capture files.
QList<WatchEvent> history() {
    QList<WatchEvent> events;
    events.reserve(kCount);
    const Date origin = Date(std::chrono::seconds(1741944413));
    for (int i = 0; i < kCount; ++i) {
        WatchEvent e;
        // Ids are random, so the text differs from run to run while its length stays the same.
        e.id = QUuid::createUuid();
        // Entries run newest first, 37 seconds apart: entry 0 starts at origin, entry 99 999 about
        // 43 days earlier.
        e.start = origin - std::chrono::seconds(i * 37);
        // Lasts 5 to 604 seconds; the device and capture branches below set end back to start.
        e.end = e.start + std::chrono::seconds(5 + i % 600);
        // The last digit of i picks the branch: 0 to 5 a sensor session (60 %), 6 to 8 a device
        // event (30 %), 9 a capture file (10 %).
        switch (i % 10) {
        case 0: case 1: case 2: case 3: case 4: case 5: {
            e.sensor = kAllSensors[i % 4];
            e.bundleID = QStringLiteral("com.example.app%1").arg(i % 40);
            e.appName = QStringLiteral("Example App %1").arg(i % 40);
            e.firstTime = i % 97 == 0;
            if (i % 13 == 0) e.interrupted = true;
            break;
        }
        case 6: case 7: case 8: {
            e.device = kAllDeviceKinds[i % 6];
            e.title = QStringLiteral("Keyboard used");
            e.detail = QStringLiteral("Built-in Keyboard · 14 keys");
            e.end = e.start;
            e.whileAway = true;
            break;
        }
        default: {
            CaptureFile f;
            // Only i ending in 9 gets here, so the kinds alternate: 9 gives a screenshot, 19 a
            // recording, 29 a screenshot again.
            f.kind = i % 20 == 9 ? CaptureFile::Kind::screenshot : CaptureFile::Kind::recording;
            f.change = CaptureFile::Change::created;
            f.path = QStringLiteral("/home/ana/Desktop/Screenshot 2025-03-14 at 09.26.%1.png").arg(i % 60);
            f.createdAt = e.start;
            f.modifiedAt = e.start;
            f.fileType = CaptureFile::fileTypeFor(u"png");
            f.byteCount = 100'000 + i;
            f.evidence = CaptureFile::kTagEvidence;
            e.device = DeviceKind::screenshot;
            e.title = f.title();
            e.detail = QStringLiteral("Desktop");
            e.end = e.start;
            // Moved last, because title() above still reads f.
            e.captureFile = std::move(f);
            break;
        }
        }
        events.append(std::move(e));
    }
    return events;
}

const QList<WatchEvent>& events() {
    static const QList<WatchEvent> e = history();
    return e;
}

void BM_EncodeObjects(benchmark::State& state) {
    events(); // built once, outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(WatchEvent::toJsonArray(events()));
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DecodeObjects(benchmark::State& state) {
    // Encoded before the loop, so only decoding is timed.
    const QJsonArray array = WatchEvent::toJsonArray(events());
    for (auto _ : state) {
        auto decoded = WatchEvent::fromJsonArray(array);
        // The count is compared as well, so a decoder that drops entries cannot pass for a faster
        // one.
        if (!decoded || decoded->size() != kCount) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_EncodeText(benchmark::State& state) {
    events();
    for (auto _ : state) {
        QByteArray text = QJsonDocument(WatchEvent::toJsonArray(events())).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DecodeText(benchmark::State& state) {
    const QByteArray text = QJsonDocument(WatchEvent::toJsonArray(events())).toJson(QJsonDocument::Compact);
    // Divided by kCount, this gives the average size of an entry in the text.
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        // Parsing the text is timed along with building the entries. Text that does not parse
        // yields an empty array, which the count check catches.
        auto decoded = WatchEvent::fromJsonArray(QJsonDocument::fromJson(text).array());
        if (!decoded || decoded->size() != kCount) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

} // namespace

// One iteration handles the whole list, hence milliseconds; each benchmark repeats for at least
// two seconds.
BENCHMARK(BM_EncodeObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
