// The History window's rebuild over 100 000 events across 90 days: filter, day groups and
// statistics, with and without a search text, under each kind of chip. Budget: 50 ms per rebuild.
#include "MixedHistory.h"

#include "history/HistoryQuery.h"
#include "platform/Clock.h"

#include <QTimeZone>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using std::chrono::seconds;

struct Fixture {
    Date now = Date(seconds(1'741'944'413)); // 2025-03-14T09:26:53Z
    bench::FixedClock clock{now};
    Fmt::Context ctx{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Europe/Berlin")};
    QList<WatchEvent> events = bench::mixedHistory(100'000, now);
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

const HistoryFilter kChips[] = {HistoryFilter::all(), HistoryFilter::sensor(Sensor::camera), HistoryFilter::device(),
                                HistoryFilter::screenshot()};

// One rebuild: the filtered list, then the statistics and the day groups over it.
void BM_Rebuild(benchmark::State& state) {
    const Fixture& f = fixture();
    const HistoryFilter filter = kChips[state.range(0)];
    // No search; a word in a sixth of the events; one letter, as after the first keystroke.
    const QString queries[] = {QString(), QStringLiteral(" App 1 "), QStringLiteral("e")};
    const QString query = queries[state.range(1)];
    qsizetype shown = 0;
    for (auto _ : state) {
        const EventRefs list = HistoryQuery::filtered(f.events, filter, query);
        benchmark::DoNotOptimize(HistoryQuery::stats(list, filter, f.ctx));
        const QList<DayGroup> groups = HistoryQuery::groups(list, f.ctx);
        shown = list.size();
        benchmark::DoNotOptimize(groups.size());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_Rebuild)
    ->ArgNames({"chip", "search"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// A search that matches nothing, so every event's three texts are lower-cased and tested.
void BM_SearchMissingEverywhere(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(HistoryQuery::filtered(f.events, HistoryFilter::all(), QStringLiteral("zzz")));
}
BENCHMARK(BM_SearchMissingEverywhere)->Unit(benchmark::kMillisecond);

} // namespace
