// Latency inside the activity model from one snapshot of 1 000 new (sensor, app) keys to its alerts:
// sessions begun in key order, history events inserted, pills timed and alerts raised.
#include "IdleScheduler.h"
#include "../tests/core/ModelFakes.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "platform/DefaultsStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace kv;

using bench::IdleScheduler;

QSet<SensorLogMonitor::Key> keys(int count) {
    QSet<SensorLogMonitor::Key> out;
    for (int i = 0; out.size() < count; ++i)
        out.insert({kAllSensors[i % 4], QStringLiteral("com.example.app%1").arg(i / 4, 4, 10, QChar(u'0'))});
    return out;
}

void SnapshotToAlerts(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const auto snapshot = SensorLogMonitor::Snapshot::activity(keys(int(state.range(0))));
    IdleScheduler sched;
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    test::CallLog log;
    double firstAlertSeconds = 0;

    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        EventStore store(dir.path(), Clock::system(), sched);
        test::FakeParts fakes(log, defaults, Clock::system(), sched);
        test::FakeSensorFeed* sensors = fakes.feed;
        fakes.parts.appName = [](const QString& id) { return id; };
        AppModel model(settings, store, std::move(fakes.parts));
        int alerts = 0;
        std::chrono::steady_clock::time_point began, first;
        model.onAlert = [&](const SensorAlert&) {
            if (alerts++ == 0) first = std::chrono::steady_clock::now();
        };
        model.start();
        state.ResumeTiming();

        began = std::chrono::steady_clock::now();
        sensors->onSnapshot(snapshot, Clock::system().now());

        state.PauseTiming();
        if (alerts != snapshot.keys().size()) state.SkipWithError("not every key raised an alert");
        firstAlertSeconds += std::chrono::duration<double>(first - began).count();
        model.shutdown();
        state.ResumeTiming();
    }
    state.counters["firstAlert_us"] =
        benchmark::Counter(firstAlertSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(SnapshotToAlerts)->Arg(1000)->Unit(benchmark::kMillisecond);
