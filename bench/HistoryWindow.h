#pragma once
// A History window for the benchmarks: the view, shown, over a store loaded from a history file of
// its own (HistoryFolder.h), in a model whose monitors are fakes.
#include "../tests/core/ModelFakes.h"
#include "BenchApplication.h"
#include "HistoryFolder.h"
#include "IdleScheduler.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "history/HistoryView.h"
#include "platform/Clock.h"
#include "platform/DefaultsStore.h"

#include <QLocale>
#include <QTimeZone>

#include <memory>

namespace kv::bench {

// A History window over a store loaded from a history file of `events`, its dates by `clock` in
// English (United States) and UTC, its timers on `timers` (the application's own when none). The
// store's saves never run. `clock` and `timers` outlive the window.
struct HistoryWindow {
    HistoryFolder dir;
    Clock& clock;
    IdleScheduler idle; // the store's saves never run
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    std::unique_ptr<EventStore> store;
    kv::test::CallLog log;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<HistoryView> view;

    HistoryWindow(const QList<WatchEvent>& events, Clock& clock, Scheduler* timers = nullptr) : dir(events), clock(clock) {
        store = std::make_unique<EventStore>(dir.path(), clock, idle);
        kv::test::FakeParts fakes(log, defaults, clock, Scheduler::main());
        model = std::make_unique<AppModel>(settings, *store, std::move(fakes.parts));
        HistoryView::Ports ports;
        ports.context = Fmt::Context{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
        ports.scheduler = timers;
        view = std::make_unique<HistoryView>(*model, *store, settings, nullptr, ports);
        view->resize(HistoryView::kIdealSize);
        view->show();
        QCoreApplication::processEvents();
    }
};

} // namespace kv::bench
