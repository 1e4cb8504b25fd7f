// The History window's day list over 100 000 events: the list model rebuilt (filter, statistics,
// day groups and the model's items), the whole view rebuilt as a keystroke in the search field does
// it (the list's layout included), and one viewport painted in the middle of the list.
// Budgets: 50 ms per rebuild, 16 ms per painted viewport.
#include "../tests/core/ModelFakes.h"
#include "MixedHistory.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "history/HistoryListModel.h"
#include "history/HistoryView.h"
#include "platform/Clock.h"
#include "platform/DefaultsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using std::chrono::seconds;

void ensureApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_history_list";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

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
        QList<WatchEvent> events = f.events;
        const EventRefs refs = HistoryQuery::filtered(events, HistoryFilter::all(), QString());
        benchmark::DoNotOptimize(HistoryQuery::stats(refs, HistoryFilter::all(), f.ctx));
        model.reset(std::move(events), HistoryQuery::groups(refs, f.ctx));
    }
    state.counters["items"] = double(model.rowCount());
}
BENCHMARK(BM_ListModelRebuild)->Unit(benchmark::kMillisecond);

// A History window over a store loaded from a history file of 100 000 events.
struct Window {
    QTemporaryDir dir;
    bench::FixedClock& clock = fixture().clock;
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    std::unique_ptr<EventStore> store;
    kv::test::CallLog log;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<HistoryView> view;

    Window() {
        QFile file(dir.path() + QStringLiteral("/events.json"));
        file.open(QIODevice::WriteOnly);
        file.write(HistoryFiles::encodeEvents(fixture().events));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        store = std::make_unique<EventStore>(dir.path(), clock);
        kv::test::FakeParts fakes(log, defaults, clock, Scheduler::main());
        model = std::make_unique<AppModel>(settings, *store, std::move(fakes.parts));
        HistoryView::Ports ports;
        ports.context = fixture().ctx;
        view = std::make_unique<HistoryView>(*model, *store, settings, nullptr, ports);
        view->resize(HistoryView::kIdealSize);
        view->show();
        QCoreApplication::processEvents();
    }
};

// Two search texts that both restrict nothing: every keystroke rebuilds all 100 000 rows.
void BM_ViewRebuildOnKeystroke(benchmark::State& state) {
    ensureApplication();
    Window w;
    QLineEdit* edit = w.view->searchEdit();
    bool blank = false;
    for (auto _ : state) {
        edit->setText(blank ? QStringLiteral(" ") : QString());
        blank = !blank;
    }
    state.counters["items"] = double(w.view->listModel().rowCount());
}
BENCHMARK(BM_ViewRebuildOnKeystroke)->Unit(benchmark::kMillisecond);

void BM_PaintViewportMidList(benchmark::State& state) {
    ensureApplication();
    Window w;
    QListView* list = w.view->listView();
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
