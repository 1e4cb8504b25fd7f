// Lines per second through the sensor feed's reading path: line framing, the JSON of each line and the
// attribution message grammar, as the feed runs them for every chunk of the log tool's output.
#include "sources/LineFramer.h"
#include "sources/SensorLogMonitor.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

using kv::SensorLogMonitor;

// A realistic mix: most lines of the tool carry several fields; every fourth is noise.
QByteArray stream(int lines) {
    const QByteArray report =
        R"({"traceID":1234567,"eventMessage":"Active activity attributions changed to [\"mic:com.example.Recorder\",\"cam:com.example.Recorder\",\"loc:System Services\"]","eventType":"logEvent","source":null,"formatString":"Active activity attributions changed to %{public}@","activityIdentifier":0,"subsystem":"com.apple.controlcenter","category":"sensor-indicators","threadID":9876,"senderImageUUID":"A5B6C7D8-0000-1111-2222-333344445555","processImagePath":"/System/Library/CoreServices/ControlCenter.app/Contents/MacOS/ControlCenter","timestamp":"2025-03-14 09:26:53.118207+0100","machTimestamp":1234567890123,"messageType":"Default","processID":401})"
        "\n";
    const QByteArray noise = R"({"eventMessage":"Some other message","processID":401,"timestamp":"2025-03-14 09:26:53.118207+0100"})"
                             "\n";
    QByteArray out;
    for (int i = 0; i < lines; ++i) out += (i % 4 == 3) ? noise : report;
    return out;
}

void BM_FramingJsonAndParse(benchmark::State& state) {
    const int lines = 4096;
    const QByteArray data = stream(lines);
    const qsizetype chunk = state.range(0);
    int64_t snapshots = 0;
    for (auto _ : state) {
        kv::LineFramer framer(SensorLogMonitor::kMaxBufferedBytes);
        for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
            framer.consume(QByteArrayView(data.constData() + pos, std::min(chunk, data.size() - pos)), [&](QByteArrayView line) {
                if (auto s = SensorLogMonitor::snapshotOfLine(line)) snapshots += s->keys().size();
                return true;
            });
        }
    }
    benchmark::DoNotOptimize(snapshots);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_FramingJsonAndParse)->Arg(512)->Arg(65536);

void BM_Parse(benchmark::State& state) {
    const QString message = QStringLiteral(
        R"(Active activity attributions changed to ["mic:com.example.Recorder","cam:com.example.Recorder","loc:System Services"])");
    for (auto _ : state) benchmark::DoNotOptimize(SensorLogMonitor::parse(message));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse);

} // namespace
