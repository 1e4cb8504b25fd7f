// Latency inside the activity model from one snapshot of 1 000 new (sensor, app) keys to its alerts:
// sessions begun in key order, history events inserted, pills timed and alerts raised. Besides the
// time to the first alert it counts the page faults the snapshot takes: on a virtual machine each
// costs microseconds, so fresh memory touched per snapshot shows there first.
//
// Only the snapshot is timed. Each iteration builds its own history folder, store and model first
// and takes them down after (the store's writer thread joined, its files removed), outside the
// figure. The figure is the main thread's processor time in the snapshot, which other processes on
// a busy machine do not stretch; the wall time beside it (wall_ms) does.
#include "IdleScheduler.h"
#include "../tests/core/ModelFakes.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "platform/DefaultsStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace kv;

using bench::IdleScheduler;

// The processor time the calling thread has used, in seconds.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
    double wallSeconds = 0;

    // What one iteration sets up before the snapshot and takes down after it.
    struct Rig {
        QTemporaryDir dir;
        EventStore store;
        test::FakeSensorFeed* sensors = nullptr;
        std::unique_ptr<AppModel> model;
        int alerts = 0;
        std::chrono::steady_clock::time_point first;

        Rig(Scheduler& sched, AppSettings& settings, InMemoryDefaultsStore& defaults, test::CallLog& log)
            : store(dir.path(), Clock::system(), sched) {
            test::FakeParts fakes(log, defaults, Clock::system(), sched);
            sensors = fakes.feed;
            fakes.parts.appName = [](const QString& id) { return id; };
            model = std::make_unique<AppModel>(settings, store, std::move(fakes.parts));
            model->onAlert = [this](const SensorAlert&) {
                if (alerts++ == 0) first = std::chrono::steady_clock::now();
            };
            model->start();
        }
        ~Rig() { model->shutdown(); }
    };

    for (auto _ : state) {
        auto rig = std::make_unique<Rig>(sched, settings, defaults, log);

        const long faultsBefore = minorFaults();
        const double cpuBefore = threadSeconds();
        const auto began = std::chrono::steady_clock::now();
        rig->sensors->onSnapshot(snapshot, Clock::system().now());
        const auto ended = std::chrono::steady_clock::now();
        const double cpuAfter = threadSeconds();
        const long faultsAfter = minorFaults();
        state.SetIterationTime(cpuAfter - cpuBefore);

        faults += double(faultsAfter - faultsBefore);
        wallSeconds += std::chrono::duration<double>(ended - began).count();
        if (rig->alerts != snapshot.keys().size()) state.SkipWithError("not every key raised an alert");
        firstAlertSeconds += std::chrono::duration<double>(rig->first - began).count();
        rig.reset();
    }
    state.counters["wall_ms"] = benchmark::Counter(wallSeconds * 1e3, benchmark::Counter::kAvgIterations);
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

BENCHMARK(SnapshotToAlerts)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OrderedKeys)->Arg(1000)->Unit(benchmark::kMicrosecond);
