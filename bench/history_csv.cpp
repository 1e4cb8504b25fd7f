// The CSV export of 100 000 events (capture files, quoted and guarded texts among them): making
// the text, and making and writing the file as the export does. Budget: 0.5 s for the write.
#include "history/CSV.h"
#include "history/CsvExport.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using std::chrono::seconds;

// Entries run newest first, 37 s apart. The remainder of i by 4 picks the kind: 0 a capture file,
// 1 a keyboard, 2 or 3 a sensor.
QList<WatchEvent> history(int n) {
    QList<WatchEvent> out;
    out.reserve(n);
    const Date base(seconds(1'741'944'413));
    for (int i = 0; i < n; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = base - seconds(37LL * i);
        // Lengths vary and include zero: i = 0 ends as it starts, i = 1300 lasts 100 s + 300 ms.
        e.end = e.start + seconds(i % 300) + std::chrono::milliseconds(i % 1000);
        if (i % 4 == 0) {
            // Here i is a multiple of 4, so i = 4 gives a screenshot and i = 8 a recording file.
            e.device = i % 8 ? DeviceKind::screenshot : DeviceKind::screenRecordingFile;
            e.title = QStringLiteral("Screenshot saved");
            // The comma and the double quotes force the CSV field to be quoted and its inner
            // quotes escaped.
            e.detail = QStringLiteral("Desktop, \"Work\" folder");
            CaptureFile f;
            f.path = QStringLiteral("/home/me/Desktop/Screenshot 2025-03-14 at 09.%1.png").arg(i % 60);
            if (i % 16 == 0) f.previousPath = QStringLiteral("/home/me/Desktop/.Screenshot %1.png").arg(i);
            f.createdAt = e.start;
            f.modifiedAt = e.start;
            f.fileType = QStringLiteral("public.png");
            f.byteCount = 123'456 + i;
            f.evidence = CaptureFile::kTagEvidence;
            e.captureFile = f;
        } else if (i % 4 == 1) {
            e.device = DeviceKind::keyboard;
            // A leading minus or equals sign would make a spreadsheet read the text as a formula.
            e.title = QStringLiteral("-5 keys");
            e.detail = QStringLiteral("=HYPERLINK(\"x\")");
            e.whileAway = true;
        } else {
            // Only indexes 2 and 3 reach this branch.
            e.sensor = kAllSensors[i % 4];
            e.bundleID = QStringLiteral("com.example.app%1").arg(i % 40);
            e.appName = QStringLiteral("Example \u00C4pp %1").arg(i % 40);
            // Even i alone get here with remainder 2 by 4, so this marks one entry in 100: 2, 102,
            // 202, while 52 went to the capture branch.
            if (i % 50 == 2) e.interrupted = true;
        }
        out.append(std::move(e));
    }
    return out;
}

const QList<WatchEvent>& events() {
    // Built once, on the first call, so both benchmarks export the same entries.
    static const QList<WatchEvent> list = history(100'000);
    return list;
}

void BM_Make(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CSV::make(events()));
    state.SetItemsProcessed(state.iterations() * events().size());
}
BENCHMARK(BM_Make)->Unit(benchmark::kMillisecond);

// What the export's worker does: the text, UTF-8, a temporary file renamed over the target.
void BM_Write(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestravine History.csv"));
    for (auto _ : state) {
        // The path stays the same, so from the second iteration on the write replaces an existing
        // file. A returned problem ends the run as an error.
        if (const auto problem = CsvExport::write(events(), path)) state.SkipWithError(qPrintable(*problem));
    }
    state.SetItemsProcessed(state.iterations() * events().size());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

} // namespace
