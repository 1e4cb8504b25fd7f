// Latency inside the activity model from one snapshot of 1 000 new (sensor, app) keys to its alerts:
// sessions begun in key order, history events inserted, pills timed and alerts raised. Besides the
// time to the first alert it counts the page faults the snapshot takes: on a virtual machine each
// costs microseconds, so fresh memory touched per snapshot shows there first.
#include "IdleScheduler.h"
#include "../tests/core/ModelFakes.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "platform/DefaultsStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace kv;

using bench::IdleScheduler;

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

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
    double faults = 0;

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

        const long faultsBefore = minorFaults();
        began = std::chrono::steady_clock::now();
        sensors->onSnapshot(snapshot, Clock::system().now());
        const long faultsAfter = minorFaults();

        state.PauseTiming();
        faults += double(faultsAfter - faultsBefore);
        if (alerts != snapshot.keys().size()) state.SkipWithError("not every key raised an alert");
        firstAlertSeconds += std::chrono::duration<double>(first - began).count();
        model.shutdown();
        state.ResumeTiming();
    }
    state.counters["firstAlert_us"] =
        benchmark::Counter(firstAlertSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["pageFaults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// The part of the time to the first alert that goes into putting the snapshot's keys in order.
void OrderedKeys(benchmark::State& state) {
    const auto snapshot = SensorLogMonitor::Snapshot::activity(keys(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(snapshot.orderedKeys());
}

} // namespace

BENCHMARK(SnapshotToAlerts)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OrderedKeys)->Arg(1000)->Unit(benchmark::kMicrosecond);
