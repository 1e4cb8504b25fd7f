// The History window's day list over 100 000 events: the list model rebuilt (filter, statistics,
// day groups and the model's items), the whole view rebuilt as the search field does it once typing
// pauses (the list's layout included), and one viewport painted in the middle of the list. A change
// of the store (a use starts and ends) with the window shown and hidden, over 1 000, 100 000 and
// 1 000 000 events, with what the window does for it before the next frame (layout and paint).
// Budgets, optimised build: 16 ms per rebuild and per painted viewport; per store change the same
// small cost whatever the size of the history, and next to nothing while hidden. The same two store
// changes at the three sizes in one run give that growth as ratios.
#include "HistoryWindow.h"
#include "MixedHistory.h"

#include "core/EventStore.h"
#include "history/HistoryListModel.h"
#include "history/HistoryView.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include "history/HistoryListView.h"
#include <QMap>
#include <QScrollBar>
#include <QTimeZone>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <time.h>

namespace {

using namespace kv;
using std::chrono::seconds;

using bench::ensureApplication;

struct Fixture {
    Date now = Date(seconds(1'741'944'413)); // 2025-03-14T09:26:53Z
    bench::FixedClock clock{now};
    Fmt::Context ctx{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    QList<WatchEvent> events = bench::mixedHistory(100'000, now);
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The model's part of a rebuild: what the view does between reading the store and laying out the list.
void BM_ListModelRebuild(benchmark::State& state) {
    ensureApplication();
    Fixture& f = fixture();
    HistoryListModel model(f.ctx);
    for (auto _ : state) {
        model.rebuild(f.events, HistoryFilter::all(), QString());
        benchmark::DoNotOptimize(model.stats());
    }
    state.counters["items"] = double(model.rowCount());
}
BENCHMARK(BM_ListModelRebuild)->Unit(benchmark::kMillisecond);

// Timers that run only when the benchmark says so.
class StepScheduler final : public Scheduler {
public:
    TimerId after(Micros, std::function<void()> fn, QObject*) override {
        pending_.insert(++next_, std::move(fn));
        return next_;
    }
    TimerId every(Micros, std::function<void()>, QObject*, Micros) override { return ++next_; }
    void cancel(TimerId id) override { pending_.remove(id); }
    bool isActive(TimerId id) const override { return pending_.contains(id); }
    void fire() {
        const auto due = std::exchange(pending_, {});
        for (const auto& fn : due) fn();
    }

private:
    QMap<TimerId, std::function<void()>> pending_;
    TimerId next_ = 0;
};

// `n` events over the 90 days before now, or all of today's when `today`.
QList<WatchEvent> history(int n, bool today) {
    if (n == fixture().events.size() && !today) return fixture().events;
    // The fixture's "now" is 09:26:53 UTC, the zone the list is shown in.
    return bench::mixedHistory(n, fixture().now, today ? 9LL * 3600 : 90LL * 86'400);
}

// The timers of a window, made before it and ended after it: its view holds them.
struct SteppedTimers {
    StepScheduler timers;
};

// A History window over a store loaded from a history file of `n` events (history()), its timers run
// by the benchmark.
struct Window : SteppedTimers, bench::HistoryWindow {
    explicit Window(int n = 100'000, bool today = false) : HistoryWindow(history(n, today), fixture().clock, &timers) {}
};

// Two search texts that both restrict nothing: every rebuild lists all 100 000 rows.
void BM_ViewRebuildOnSearch(benchmark::State& state) {
    ensureApplication();
    Window w;
    QLineEdit* edit = w.view->searchEdit();
    bool blank = false;
    for (auto _ : state) {
        edit->setText(blank ? QStringLiteral(" ") : QString());
        w.timers.fire();
        blank = !blank;
    }
    state.counters["items"] = double(w.view->listModel().rowCount());
}
BENCHMARK(BM_ViewRebuildOnSearch)->Unit(benchmark::kMillisecond);

// Ten keys typed faster than the list follows: the text changes ten times, the list is rebuilt once.
void BM_TenQuickKeys(benchmark::State& state) {
    ensureApplication();
    Window w;
    QLineEdit* edit = w.view->searchEdit();
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        for (const QChar c : QStringLiteral("example ap")) edit->insert(QString(c));
        w.timers.fire();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        // Back to the whole list, not timed.
        edit->clear();
        w.timers.fire();
    }
}
BENCHMARK(BM_TenQuickKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

// A use starts and ends (two changes of the store) in `w`, and the window does what it does for them
// before the next frame.
void startAndEnd(Window& w) {
    const Date now = fixture().now;
    const WatchEvent e = bench::liveUse(Sensor::camera, QStringLiteral("Live"), now);
    w.store->insert(e);
    w.store->endEvent(e.id, now + std::chrono::seconds(5), false);
    QCoreApplication::processEvents();
}

// A use starts and ends (two changes of the store) with the window shown, then hidden: the store's
// own work plus the window's, up to the next frame (the list laid out and painted again).
void storeChanges(benchmark::State& state, bool shown) {
    ensureApplication();
    Window w(int(state.range(0)));
    if (!shown) w.view->hide();
    for (auto _ : state) startAndEnd(w);
    state.counters["items"] = double(w.view->listModel().rowCount());
}
void BM_StoreChangeWindowShown(benchmark::State& state) { storeChanges(state, true); }
void BM_StoreChangeWindowHidden(benchmark::State& state) { storeChanges(state, false); }
BENCHMARK(BM_StoreChangeWindowShown)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreChangeWindowHidden)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same store change at 1 000, 100 000 and 1 000 000 events in one run, as the time per use
// (two changes) and as ratios to the smallest history: a cost that does not grow with the history
// keeps them near 1. `make(n)` sets up one size and gives back one use. The sizes take turns, ten
// rounds each, so that a busy machine slows them alike; each size's figure is its median round, and
// its slowest round is given beside it (a round where the list had to move as a whole, say), and the
// slowest single use of all and the median one.
void acrossSizes(benchmark::State& state, int uses, const std::function<std::function<void()>(int)>& make) {
    ensureApplication();
    constexpr int kRounds = 10;
    const std::array<int, 3> sizes{1'000, 100'000, 1'000'000};
    std::array<double, 3> perUse{}, slowest{}, worstUse{}, medianUse{}, worstCpu{};
    // Processor time of this thread: what a use costs whatever else the machine runs meanwhile.
    const auto threadMicros = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    for (auto _ : state) {
        std::array<std::function<void()>, 3> use;
        for (std::size_t i = 0; i < sizes.size(); ++i) use[i] = make(sizes[i]);
        std::array<std::vector<double>, 3> rounds, single;
        for (int r = 0; r < kRounds; ++r)
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const auto began = std::chrono::steady_clock::now();
                auto last = began;
                for (int u = 0; u < uses / kRounds; ++u) {
                    const double cpu = threadMicros();
                    use[i]();
                    const auto now = std::chrono::steady_clock::now();
                    worstCpu[i] = std::max(worstCpu[i], threadMicros() - cpu);
                    single[i].push_back(std::chrono::duration<double, std::micro>(now - last).count());
                    last = now;
                }
                rounds[i].push_back(std::chrono::duration<double, std::micro>(last - began).count() / (uses / kRounds));
            }
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::sort(rounds[i].begin(), rounds[i].end());
            perUse[i] = rounds[i][kRounds / 2];
            slowest[i] = rounds[i].back();
            std::sort(single[i].begin(), single[i].end());
            medianUse[i] = single[i][single[i].size() / 2];
            worstUse[i] = single[i].back();
        }
    }
    state.counters["worst_use_us_1k"] = worstUse[0];
    state.counters["worst_use_us_100k"] = worstUse[1];
    state.counters["worst_use_us_1M"] = worstUse[2];
    state.counters["median_use_us_1M"] = medianUse[2];
    state.counters["worst_use_cpu_us_1k"] = worstCpu[0];
    state.counters["worst_use_cpu_us_100k"] = worstCpu[1];
    state.counters["worst_use_cpu_us_1M"] = worstCpu[2];
    state.counters["x_worst_use_1M"] = worstUse[2] / worstUse[0];
    state.counters["us_1k"] = perUse[0];
    state.counters["us_100k"] = perUse[1];
    state.counters["us_1M"] = perUse[2];
    state.counters["x_100k"] = perUse[1] / perUse[0];
    state.counters["x_1M"] = perUse[2] / perUse[0];
    state.counters["slowest_us_1k"] = slowest[0];
    state.counters["slowest_us_100k"] = slowest[1];
    state.counters["slowest_us_1M"] = slowest[2];
}

// Hidden: the window shows nothing, over 90 days of history. 10 000 uses per size, the first change
// after loading among them, more than a loaded history of 1 000 has room for at its front.
void BM_StoreChangeHiddenAcrossSizes(benchmark::State& state) {
    acrossSizes(state, 10'000, [](int n) {
        auto w = std::make_shared<Window>(n);
        w->view->hide();
        QCoreApplication::processEvents(); // what hiding the window posted, which is no store change
        return [w] { startAndEnd(*w); };
    });
}
BENCHMARK(BM_StoreChangeHiddenAcrossSizes)->Iterations(1)->Unit(benchmark::kSecond);

// Followed, over a history of today's events only: the day list follows each change as the shown
// window's does, and gives the figures above it (today's uses of each sensor) after each.
void BM_FollowedChangeTodayAcrossSizes(benchmark::State& state) {
    acrossSizes(state, 1'000, [](int n) {
        auto w = std::make_shared<Window>(n, true);
        w->view->hide();
        auto list = std::make_shared<HistoryListModel>(fixture().ctx);
        list->rebuild(w->store->events(), HistoryFilter::all(), QString());
        benchmark::DoNotOptimize(list->stats());
        QObject::connect(w->store.get(), &EventStore::eventsEdited, list.get(), [l = list.get(), s = w->store.get()](const EventsEdit& edit) {
            if (!l->follow(edit)) l->rebuild(s->events(), HistoryFilter::all(), QString());
            benchmark::DoNotOptimize(l->stats());
        });
        startAndEnd(*w);
        return [w, list] { startAndEnd(*w); };
    });
}
BENCHMARK(BM_FollowedChangeTodayAcrossSizes)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PaintViewportMidList(benchmark::State& state) {
    ensureApplication();
    Window w;
    HistoryListView* list = w.view->listView();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QImage image(list->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        list->viewport()->render(&image);
    }
}
BENCHMARK(BM_PaintViewportMidList)->Unit(benchmark::kMillisecond);

} // namespace
