// The day list follows each change of the store with row signals: replaying what it signals on a copy
// of its rows must give exactly what a list built from scratch shows, and its on-screen places must
// be those of a list laid out from scratch.
#include "HistoryViewFixture.h"

#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

// One row as text: "# day · n events" for a header, the name and the end for a row.
QString describe(const HistoryListModel& m, int row) {
    if (m.item(row).kind == HistoryListModel::Kind::header) return "# " + m.headerDay(row) + " \u00B7 " + m.headerCount(row);
    // The id tells apart rows with the same name, and the end shows whether a session's closing
    // has reached the row: an event with no end reads "live", one with an end reads as its count
    // of clock ticks since the epoch.
    const WatchEvent& e = m.event(row);
    return m.data(m.index(row), Qt::DisplayRole).toString() + " | " + e.id.toString() + " | " +
           (e.end ? QString::number(e.end->time_since_epoch().count()) : QStringLiteral("live"));
}

QStringList describeAll(const HistoryListModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out.append(describe(m, r));
    return out;
}

// Keeps a copy of the model's rows up to date from its signals alone.
struct Mirror {
    // The connections name no context object, so they last as long as the model, while the lambdas
    // hold `this`. A mirror must therefore live through the last change of its model, at the same
    // address. Made after the model's first rebuild, it starts from the rows shown and with no
    // reset counted.
    explicit Mirror(const HistoryListModel& m) : model(m) {
        rows = describeAll(m);
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            // By the time of this signal the model holds the new rows, so they can be read from
            // it. Going upwards keeps the numbers right: for rows 2 to 3, the text put in at 2
            // pushes the old one down before 3 is filled.
            for (int r = first; r <= last; ++r) rows.insert(r, describe(model, r));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex&, int first, int last) {
            rows.remove(first, last - first + 1);
        });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
            // Rows outside the signalled range keep their old text, so a changed row that was not
            // signalled shows up as a difference in the tests.
            for (int r = from.row(); r <= to.row(); ++r) rows[r] = describe(model, r);
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] {
            // A reset reads the rows afresh and would hide wrong row signals, so it is counted for
            // the tests to rule it out.
            ++resets;
            rows = describeAll(model);
        });
    }
    const HistoryListModel& model;
    QStringList rows;
    int resets = 0;
};

QString warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) warnings += message + u'\n';
}

} // namespace

class HistoryListFollow : public HistoryViewFixture {
protected:
    Fmt::Context ctx() { return *ports().context; }

    // 25 events over three days, with a live use at the top, a capture and device events.
    QList<WatchEvent> history() {
        QList<WatchEvent> events;
        for (int i = 0; i < 24; ++i) {
            // Eight events a day, one in each hour from 8 to 15: 17 gives day 12 + 2, hour 8 + 1
            // and minute 5 * 2, so the 14th at 9:10.
            const Date start = at(12 + i / 8, 8 + i % 8, 5 * (i % 3));
            if (i % 6 == 5) events.append(capture(DeviceKind::screenshot, QStringLiteral("/home/u/Shot %1.png").arg(i), start));
            else if (i % 6 == 4) events.append(device(DeviceKind::lid, "Lid opened", "Built-in display", start));
            else events.append(use(kAllSensors[std::size_t(i % 4)], QStringLiteral("app.%1").arg(i % 3), start, 60 + i,
                                   QStringLiteral("App %1").arg(i % 3)));
        }
        WatchEvent live = use(Sensor::camera, "app.live", at(14, 9, 0), 0, "Live");
        live.end.reset();
        liveId = live.id;
        events.append(live);
        std::reverse(events.begin(), events.end());
        return events;
    }

    QUuid liveId;
};

// Each case seeds a store, lets a model, its mirror and a view follow one change, and compares
// them with a model and a view made from the store after the change. The mirror proves the
// signals, the model its rows and figures, the view its layout.
TEST_F(HistoryListFollow, RowSignalsMatchAListBuiltFromScratch) {
    struct Case {
        const char* name;
        HistoryFilter filter;
        QString query;
        std::function<void(EventStore&, const QList<WatchEvent>&)> change;
        bool mayReset = false;
    };
    const auto insert = [](WatchEvent e) { return [e](EventStore& s, const QList<WatchEvent>&) { s.insert(e); }; };
    WatchEvent liveMic = use(Sensor::mic, "app.new", at(14, 9, 20), 0, "New");
    liveMic.end.reset();
    // The list is built before the first call of history(), so the changes that end the live
    // session hold `this` and read liveId when they run, not when they are written down.
    const QList<Case> cases = {
        {"new first entry on the top day", HistoryFilter::all(), {}, insert(use(Sensor::mic, "app.new", at(14, 9, 20), 5, "New"))},
        {"new live entry", HistoryFilter::all(), {}, insert(liveMic)},
        {"new first entry on a new day", HistoryFilter::all(), {}, insert(use(Sensor::mic, "app.new", at(15, 0, 1), 5, "New"))},
        {"entry among older ones", HistoryFilter::all(), {}, insert(use(Sensor::mic, "app.new", at(13, 10, 1), 5, "New"))},
        {"entry on a day of its own between two days", HistoryFilter::all(), {}, insert(device(DeviceKind::lid, "Lid", "x", at(11, 23, 0) + std::chrono::hours(12)))},
        {"entry older than all", HistoryFilter::all(), {}, insert(use(Sensor::mic, "app.new", at(1, 1, 1), 5, "Old"))},
        {"end of the live session", HistoryFilter::all(), {},
         [this](EventStore& s, const QList<WatchEvent>&) { s.endEvent(liveId, at(14, 9, 10), false); }},
        {"end before its start", HistoryFilter::all(), {},
         [this](EventStore& s, const QList<WatchEvent>&) { s.endEvent(liveId, at(1, 0, 0), true); }},
        {"removal of one entry", HistoryFilter::all(), {},
         [](EventStore& s, const QList<WatchEvent>& e) { s.remove({e[3].id}); }},
        {"removal of the top entry", HistoryFilter::all(), {},
         [](EventStore& s, const QList<WatchEvent>& e) { s.remove({e[0].id}); }},
        {"removal emptying days", HistoryFilter::sensor(Sensor::mic), {},
         [](EventStore& s, const QList<WatchEvent>& e) {
             QSet<QUuid> ids;
             for (const WatchEvent& x : e)
                 if (x.sensor == Sensor::mic && x.start > at(13, 0, 0)) ids.insert(x.id);
             s.remove(ids);
         }},
        {"removal of entries apart", HistoryFilter::all(), {},
         [](EventStore& s, const QList<WatchEvent>& e) { s.remove({e[1].id, e[9].id, e[20].id, e.last().id}); }},
        {"removal of unknown ids", HistoryFilter::all(), {},
         [](EventStore& s, const QList<WatchEvent>&) { s.remove({QUuid::createUuid()}); }},
        {"prune of the oldest day", HistoryFilter::all(), {},
         [this](EventStore& s, const QList<WatchEvent>&) { s.prune(1, at(14, 1, 0)); }},
        {"clear", HistoryFilter::all(), {}, [](EventStore& s, const QList<WatchEvent>&) { s.clear(); }, true},
        {"filter: a new entry it leaves out", HistoryFilter::device(), {}, insert(use(Sensor::mic, "app.new", at(14, 9, 20), 5, "New"))},
        {"filter: a new entry it takes", HistoryFilter::device(), {}, insert(device(DeviceKind::lid, "Lid", "x", at(14, 9, 20)))},
        {"filter: an ended session it leaves out", HistoryFilter::device(), {},
         [this](EventStore& s, const QList<WatchEvent>&) { s.endEvent(liveId, at(14, 9, 10), false); }},
        {"captures: a new capture", HistoryFilter::screenshot(), {}, insert(capture(DeviceKind::screenshot, "/home/u/New.png", at(14, 9, 21)))},
        {"search: a new entry it finds", HistoryFilter::all(), " app 1 ", insert(use(Sensor::mic, "app.1", at(14, 9, 20), 5, "App 1"))},
        {"search: a new entry it does not find", HistoryFilter::all(), "app 1", insert(use(Sensor::mic, "app.2", at(14, 9, 20), 5, "App 2"))},
        {"search: removal", HistoryFilter::sensor(Sensor::camera), "app", [](EventStore& s, const QList<WatchEvent>& e) { s.remove({e[0].id, e[4].id}); }},
        {"search finding nothing: a new entry it finds", HistoryFilter::all(), "zzz", insert(use(Sensor::mic, "app.zzz", at(14, 9, 20), 5, "Zzz"))},
    };

    // One handler serves the whole loop and the earlier one is put back after it. The loop body
    // holds no ASSERT, which could return before that.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed(history());
        warnings.clear();
        HistoryListModel followed(ctx());
        followed.rebuild(store->events(), c.filter, c.query);
        // As the window does: the figures are shown first, then kept up to date by each change.
        (void)followed.stats();
        // Checks the model's consistency around its signals. In this mode it reports by Qt
        // warnings, which end up in `warnings` and fail the case below.
        QAbstractItemModelTester tester(&followed, QAbstractItemModelTester::FailureReportingMode::Warning);
        Mirror mirror(followed);
        HistoryListView followedView;
        followedView.resize(640, 4000);
        followedView.setListModel(&followed);
        bool followedAll = true;
        // With the model as context the connection ends with it at the close of each pass, so a
        // later change of the store cannot reach locals that are gone.
        QObject::connect(store.get(), &EventStore::eventsEdited, &followed, [&](const EventsEdit& edit) {
            // A refused edit is met with a full rebuild, which keeps the rows right but is noted,
            // since just one case allows it.
            if (!followed.follow(edit)) {
                followedAll = false;
                followed.rebuild(store->events(), c.filter, c.query);
            }
        });

        // A copy is handed over because the change edits the store while it may still be reading
        // the old events.
        c.change(*store, QList<WatchEvent>(store->events().begin(), store->events().end()));

        HistoryListModel fresh(ctx());
        fresh.rebuild(store->events(), c.filter, c.query);
        // The first line judges the signals and the second the model itself: if just the first
        // fails, the rows are right but were signalled wrongly.
        EXPECT_EQ(mirror.rows, describeAll(fresh));
        EXPECT_EQ(describeAll(followed), describeAll(fresh));
        if (!c.mayReset) {
            EXPECT_TRUE(followedAll);
            EXPECT_EQ(mirror.resets, 0);
        }
        EXPECT_EQ(followed.stats(), HistoryQuery::stats(HistoryQuery::filtered(store->events(), c.filter, c.query), c.filter, ctx()));
        EXPECT_EQ(warnings, QString());

        // Where each item lies in the whole list (the followed one may have scrolled to keep its top item).
        HistoryListView freshView;
        freshView.resize(640, 4000);
        freshView.setListModel(&fresh);
        EXPECT_EQ(followedView.contentHeight(), freshView.contentHeight());
        // visualRect counts from the top of the visible part, so the scroll offset is added back:
        // an item seen at 30 in a view scrolled by 200 lies at 230.
        const auto placeOf = [](const HistoryListView& v, const QModelIndex& i) {
            return v.visualRect(i).translated(0, v.verticalScrollBar()->value());
        };
        for (int r = 0; r < fresh.rowCount(); ++r) {
            EXPECT_EQ(placeOf(followedView, followed.index(r)), placeOf(freshView, fresh.index(r))) << "row " << r;
            if (placeOf(followedView, followed.index(r)) != placeOf(freshView, fresh.index(r))) break;
        }
    }
    qInstallMessageHandler(previous);
}

// A burst of new first entries and their ends, one after the other, stays exact too.
TEST_F(HistoryListFollow, ABurstOfUsesStaysExact) {
    seed(history());
    HistoryListModel followed(ctx());
    followed.rebuild(store->events(), HistoryFilter::all(), {});
    (void)followed.stats();
    Mirror mirror(followed);
    QObject::connect(store.get(), &EventStore::eventsEdited, &followed, [&](const EventsEdit& edit) {
        // A failed ASSERT here leaves just the lambda; the test goes on to the comparisons below.
        ASSERT_TRUE(followed.follow(edit));
    });
    store->makeRoomForNewEntries(40);
    for (int i = 0; i < 40; ++i) {
        // Three entries in a row share a start, as i / 3 is whole: 0, 1 and 2 start at 9:20:00,
        // and 39 starts at 9:20:13. Equal starts must land in the same order as in a fresh list.
        WatchEvent e = use(kAllSensors[std::size_t(i % 4)], "app.burst", at(14, 9, 20) + std::chrono::seconds(i / 3), 0, "Burst");
        e.end.reset();
        store->insert(e);
        if (i % 2) store->endEvent(e.id, at(14, 9, 30), false);
    }
    HistoryListModel fresh(ctx());
    fresh.rebuild(store->events(), HistoryFilter::all(), {});
    EXPECT_EQ(mirror.rows, describeAll(fresh));
    EXPECT_EQ(mirror.resets, 0);
    EXPECT_EQ(followed.stats(), fresh.stats());

    // Past midnight today's figures start again, from the new day's uses.
    clock.setNow(at(15, 0, 5));
    store->insert(use(Sensor::camera, "app.late", at(15, 0, 1), 3, "Late"));
    fresh.rebuild(store->events(), HistoryFilter::all(), {});
    const HistoryStats newDay = followed.stats();
    EXPECT_EQ(newDay, fresh.stats());
    // The uses of the 14th no longer count, so the one late camera use is all there is.
    EXPECT_EQ(std::get<0>(newDay)[std::size_t(Sensor::camera)].count, 1);
    EXPECT_EQ(std::get<0>(newDay)[std::size_t(Sensor::mic)].count, 0);
}
