// What the History window holds in memory over a history of 100 000 entries: the resident size of
// the process with the store loaded and no window shown, with the window open, and after it is
// closed again (hidden, as the shell keeps it). A program of its own, so that nothing measured before
// it has grown the heap.
#include "../tests/core/ModelFakes.h"
#include "IdleScheduler.h"
#include "MixedHistory.h"
#include "ResidentSize.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "history/HistoryView.h"
#include "platform/DefaultsStore.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace kv;

void BM_HistoryWindowResident(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_history_window_memory";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv); // never taken down: it outlives every widget
    (void)app;
    const int n = int(state.range(0));
    const Date now(std::chrono::seconds(1'741'944'413));
    QTemporaryDir dir;
    // Written from a child scope: the entries made for the file are gone before measuring.
    { writeOwnerOnlyFile(dir.filePath("events.json"), HistoryFiles::encodeEvents(bench::mixedHistory(n, now))); }
    malloc_trim(0);

    bench::FixedClock clock(now);
    bench::IdleScheduler idle;
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    EventStore store(dir.path(), clock, idle);
    test::CallLog log;
    test::FakeParts fakes(log, defaults, clock, idle);
    AppModel model(settings, store, std::move(fakes.parts));
    HistoryView::Ports ports;
    ports.context = Fmt::Context{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    ports.scheduler = &idle;
    // Made once, as the shell makes it on the first request, and closed (hidden) by the user.
    HistoryView view(model, store, settings, nullptr, ports);
    view.resize(HistoryView::kIdealSize);
    QCoreApplication::processEvents();
    double before = 0, open = 0, closed = 0;
    for (auto _ : state) {
        before = bench::residentBytes();
        view.show();
        QCoreApplication::processEvents();
        open = bench::residentBytes();
        view.hide();
        QCoreApplication::processEvents();
        closed = bench::residentBytes();
    }
    state.counters["before_MB"] = before / 1e6;
    state.counters["open_MB"] = open / 1e6;
    state.counters["closed_MB"] = closed / 1e6;
    state.counters["kept_MB"] = (closed - before) / 1e6;
}

} // namespace

BENCHMARK(BM_HistoryWindowResident)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
