// The History window's rebuild over 100 000 events across 90 days: filter, day groups and
// statistics, with and without a search text, under each kind of chip. Budget: 50 ms per rebuild.
#include "history/HistoryQuery.h"
#include "platform/Clock.h"

#include <QTimeZone>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using std::chrono::seconds;

// A store of `n` mixed events, latest start first, spread over the 90 days before `now`.
QList<WatchEvent> store(int n, Date now) {
    QList<WatchEvent> out;
    out.reserve(n);
    const std::int64_t span = 90LL * 86'400;
    for (int i = 0; i < n; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = now - seconds(span * i / n + 1);
        e.end = e.start + seconds(i % 600);
        switch (i % 10) {
        case 0:
        case 1: {
            e.device = i % 20 == 0 ? DeviceKind::screenshot : DeviceKind::screenRecordingFile;
            e.title = QStringLiteral("Screenshot saved");
            e.detail = QStringLiteral("Desktop");
            CaptureFile f;
            f.path = QStringLiteral("/home/me/Desktop/Screenshot %1.png").arg(i);
            f.fileType = QStringLiteral("public.png");
            f.byteCount = 100'000 + i;
            f.evidence = CaptureFile::kTagEvidence;
            e.captureFile = f;
            break;
        }
        case 2:
        case 3:
            e.device = i % 3 ? DeviceKind::keyboard : DeviceKind::lid;
            e.title = QStringLiteral("Keyboard used");
            e.detail = QStringLiteral("Built-in Keyboard \u00B7 14 keys");
            e.whileAway = true;
            break;
        default:
            e.sensor = kAllSensors[i % 4];
            e.bundleID = QStringLiteral("com.example.App%1").arg(i % 40);
            e.appName = QStringLiteral("Example App %1").arg(i % 40);
            if (i % 7 == 0) e.detail = QStringLiteral("Via Helper %1").arg(i % 13);
            if (i % 50 == 0) e.interrupted = true;
            if (i % 300 == 0) e.end.reset();
        }
        out.append(std::move(e));
    }
    return out;
}

struct Fixture {
    Date now = Date(seconds(1'741'944'413)); // 2025-03-14T09:26:53Z
    class FixedClock final : public Clock {
    public:
        explicit FixedClock(Date d) : d_(d) {}
        Date now() const override { return d_; }
        Uptime uptime() const override { return Uptime(0); }

    private:
        Date d_;
    } clock{now};
    Fmt::Context ctx{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Europe/Berlin")};
    QList<WatchEvent> events = store(100'000, now);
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
