// Typing a search into the History window over 1 000, 100 000 and 1 000 000 events, as a person
// types: "example app 1" or "helper 1", a single "e", a Backspace that broadens "example app 1", the
// field cleared; a key every 120 ms (longer than the search field's settle time, so each pause may
// start a search), on the real event loop and timers; each without and with a change of the store
// every 50 ms meanwhile. Two figures per run:
// - echo: the longest a key waited for its echo in the field: for whatever ran when it was due, for
//   its own handling and for what the loop had queued before it (budget: well under 50 ms at any size);
// - follow: from the last key to the list showing that key's result (budget: about 100 ms at 1 000 000).
// Each is also given as a ratio to the same figure at 1 000 events, measured first in the same run.
// Beside them: one scan of the whole history for a search text found nowhere, and the list made from
// a result that holds nearly every event.
#include "../tests/core/ModelFakes.h"
#include "HistoryWindow.h"
#include "MixedHistory.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "history/HistoryListModel.h"
#include "history/HistoryView.h"
#include "platform/DefaultsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>

namespace {

using namespace kv;
using std::chrono::seconds;

const Date kNow = Date(seconds(1'741'944'413)); // 2025-03-14T09:26:53Z
constexpr int kKeyGapMs = 120;
constexpr int kStoreChangeGapMs = 50;

// What is typed, from a list showing `from`: the keys, each a change of the field, and the text they
// leave. Two texts typed whole: one whose last key must still look through most of the history (six
// in ten entries hold "example app"), and one that narrows quickly, as most names do. Then the broad
// ones: a single letter found in nearly every entry, a Backspace that broadens a search to six in ten
// entries, and the field cleared (select all, delete), which lists the whole history again.
struct Typing {
    QString from;
    QList<std::function<void(QLineEdit*)>> keys;
    QString text;
};

std::function<void(QLineEdit*)> typed(QChar c) {
    return [c](QLineEdit* edit) { edit->insert(QString(c)); };
}

Typing typing(int which) {
    const auto word = [](const QString& text) {
        Typing t{QString(), {}, text};
        for (const QChar c : text) t.keys.append(typed(c));
        return t;
    };
    switch (which) {
    case 0: return word(QStringLiteral("example app 1"));
    case 1: return word(QStringLiteral("helper 1"));
    case 2: return word(QStringLiteral("e"));
    case 3: return {QStringLiteral("example app 1"), {[](QLineEdit* e) { e->backspace(); }}, QStringLiteral("example app ")};
    default:
        return {QStringLiteral("example app 1"), {[](QLineEdit* e) {
                    e->selectAll();
                    e->del();
                }},
                QString()};
    }
}

using bench::ensureApplication;

// The benchmark's moment, standing still, with the real uptime the window times its work by.
class StillClock final : public Clock {
public:
    Date now() const override { return kNow; }
    Uptime uptime() const override { return Clock::system().uptime(); }
};

// A History window on the real scheduler over a store loaded from a history file of `n` events.
struct Window : bench::HistoryWindow {
    static inline StillClock stillClock;

    explicit Window(int n) : HistoryWindow(bench::mixedHistory(n, kNow), stillClock) {}

    // The items the list holds for `query`: its rows and a header per day.
    qsizetype itemsFor(const QString& query) const {
        const EventRefs refs = HistoryQuery::filtered(store->events(), HistoryFilter::all(), query);
        return refs.size() + HistoryQuery::groups(refs, Fmt::Context{&clock, QLocale(), QTimeZone::utc()}).size();
    }
};

// Runs the event loop until `done` holds; false when it has not within 30 s.
template <typename F>
bool runUntil(F done) {
    QElapsedTimer waited;
    waited.start();
    QTimer wake; // the loop looks again now and then, whatever comes
    wake.start(50);
    while (!done()) {
        if (waited.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::map<std::string, double>& atOneThousand() {
    static std::map<std::string, double> figures;
    return figures;
}

// A figure, and its ratio to the same figure (same name and other arguments) at 1 000 events.
void report(benchmark::State& state, const std::string& name, double value) {
    state.counters[name] = value;
    const std::string key = name + std::to_string(state.range(1)) + "/" + std::to_string(state.range(2));
    if (state.range(0) == 1'000) atOneThousand()[key] = value;
    if (const auto it = atOneThousand().find(key); it != atOneThousand().end() && it->second > 0)
        state.counters[name + "_x1k"] = value / it->second;
}

// Typing (typing()) a key every 120 ms; with `changes`, the store changes every 50 ms meanwhile (a
// use starts or ends) until the list shows the result. Figures: the longest a key waited for its
// echo, and the time from the last key to the list of its result (the worst of the runs).
void BM_TypingASearch(benchmark::State& state) {
    ensureApplication();
    Window w(int(state.range(0)));
    const Typing t = typing(int(state.range(1)));
    const bool changes = state.range(2) != 0;
    QLineEdit* edit = w.view->searchEdit();
    auto* list = const_cast<HistoryListModel*>(&w.view->listModel());
    bool reset = false;
    QObject::connect(list, &QAbstractItemModel::modelReset, [&] { reset = true; });
    QObject probe;
    double echo = 0, follow = 0;
    qsizetype found = 0;
    std::optional<QUuid> live;
    for (auto _ : state) {
        // From the list of where the typing begins, not timed.
        const qsizetype before = w.itemsFor(t.from);
        if (edit->text() != t.from) {
            reset = false;
            edit->setText(t.from);
        }
        if (!runUntil([&] { return (reset || edit->text() == t.from) && w.view->listModel().rowCount() == before; }))
            state.SkipWithError("the list to begin from never came");
        QCoreApplication::processEvents();

        QTimer storeChanges;
        QObject::connect(&storeChanges, &QTimer::timeout, [&] {
            if (live) {
                w.store->endEvent(*live, kNow, false);
                live.reset();
                return;
            }
            const WatchEvent e = bench::liveUse(Sensor::camera, QStringLiteral("Live"), kNow);
            w.store->insert(e);
            live = e.id;
        });
        if (changes) storeChanges.start(kStoreChangeGapMs);

        // Each key is due at its own time; its echo waits for whatever runs when it is due, for its own
        // handling and for what the loop has queued before the field repaints.
        QElapsedTimer clock;
        clock.start();
        int next = 0;
        qint64 lastKey = 0;
        QTimer keys;
        keys.setTimerType(Qt::PreciseTimer);
        keys.setSingleShot(true);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            const qint64 due = qint64(next + 1) * kKeyGapMs * 1'000'000;
            t.keys[next++](edit);
            QMetaObject::invokeMethod(&probe, [&, due] { echo = std::max(echo, double(clock.nsecsElapsed() - due) / 1e6); },
                                      Qt::QueuedConnection);
            if (next == t.keys.size()) {
                reset = false;
                lastKey = due;
                return;
            }
            keys.start(int(std::max<qint64>(0, (due + kKeyGapMs * 1'000'000 - clock.nsecsElapsed()) / 1'000'000)));
        });
        keys.start(kKeyGapMs);
        if (!runUntil([&] { return next == t.keys.size() && reset; }))
            state.SkipWithError("the list never showed the search's result");
        const double followed = double(clock.nsecsElapsed() - lastKey) / 1e6;
        storeChanges.stop();
        QCoreApplication::processEvents();
        // What is shown is the result for the store as it is: the changes since were followed.
        found = w.itemsFor(t.text);
        if (w.view->listModel().rowCount() != found) state.SkipWithError("the list shown is not the search's result");
        follow = std::max(follow, followed);
        state.SetIterationTime(followed / 1e3);
    }
    report(state, "echo_ms", echo);
    report(state, "follow_ms", follow);
    state.counters["items"] = double(found);
}
BENCHMARK(BM_TypingASearch)
    ->ArgNames({"events", "typing", "changes"})
    ->ArgsProduct({{1'000, 100'000, 1'000'000}, {0, 1, 2, 3, 4}, {0, 1}})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One pass over the whole history for a search text found nowhere: every event's texts are tested.
// The history is read from its file, as the app holds it: entries that repeat a text share it.
void BM_ScanForAMissingWord(benchmark::State& state) {
    const QList<WatchEvent> events =
        *HistoryFiles::decodeEvents(HistoryFiles::encodeEvents(bench::mixedHistory(int(state.range(0)), kNow)));
    for (auto _ : state) benchmark::DoNotOptimize(HistoryQuery::filtered(events, HistoryFilter::all(), QStringLiteral("zzz")));
}
BENCHMARK(BM_ScanForAMissingWord)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The list made from what a search found, for a text found in nearly every event ("e", the first key
// of most words): the day groups and the model's items, as the window shows a result.
void BM_ListOfAFoundResult(benchmark::State& state) {
    ensureApplication();
    const QList<WatchEvent> events = bench::mixedHistory(int(state.range(0)), kNow);
    const EventRefs found = HistoryQuery::filtered(events, HistoryFilter::all(), QStringLiteral("e"));
    bench::FixedClock clock{kNow};
    HistoryListModel model(Fmt::Context{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()});
    for (auto _ : state) model.rebuild(events, HistoryFilter::all(), QStringLiteral("e"), found);
    state.counters["items"] = double(model.rowCount());
}
BENCHMARK(BM_ListOfAFoundResult)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
