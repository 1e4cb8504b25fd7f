// A day list made a few steps at a time, as the History window makes one between keys, is the list
// HistoryQuery::groups cuts: newest day first, each day's header above its rows in the store's order,
// whatever the order of the days in the store and however short or long the days are.
#include "history/HistoryListModel.h"
#include "support/ManualClock.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kv;
using namespace kv::test;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

Date at(QDate day, QTime time) { return Date(std::chrono::milliseconds(QDateTime(day, time, kBerlin).toMSecsSinceEpoch())); }

// Three events a day over 40 days around Berlin's 25-hour day (27 Oct 2024), in shuffled order: uses
// finished, live and interrupted, device events and captures.
QList<WatchEvent> shuffledDays() {
    QList<WatchEvent> out;
    const QDate first(2024, 10, 7);
    for (int d = 0; d < 40; ++d)
        for (int k = 0; k < 3; ++k) {
            WatchEvent e;
            e.id = QUuid::createUuid();
            e.start = at(first.addDays(d), QTime(k == 0 ? 0 : 3 + 9 * k, 30));
            const int i = 3 * d + k;
            if (i % 5 == 3) {
                e.device = i % 10 == 3 ? DeviceKind::screenshot : DeviceKind::keyboard;
                if (i % 10 == 3) e.captureFile = CaptureFile{};
            } else {
                e.sensor = kAllSensors[std::size_t(i % 4)];
                if (i % 7 != 0) e.end = e.start + std::chrono::seconds(10 + i);
                if (i % 11 == 0) e.interrupted = true;
            }
            out.append(e);
        }
    std::mt19937 rng(7);
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

// The list as text: a header as its day and count, a row as its event, kind and measured length.
QStringList shown(const HistoryListModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const HistoryListModel::Item& it = m.item(r);
        if (it.kind == HistoryListModel::Kind::header)
            out.append(QStringLiteral("# %1 %2").arg(m.key(r).day.time_since_epoch().count()).arg(m.headerCount(r)));
        else
            out.append(QStringLiteral("%1 %2 %3").arg(m.event(r).id.toString()).arg(int(it.kind)).arg(it.measured));
    }
    return out;
}

QStringList expected(const EventRefs& found, const Fmt::Context& ctx) {
    QStringList out;
    for (const DayGroup& g : HistoryQuery::groups(found, ctx)) {
        out.append(QStringLiteral("# %1 %2").arg(g.day.time_since_epoch().count()).arg(HistoryListModel::countText(g.events.size())));
        for (const WatchEvent* e : g.events) {
            const auto kind = e->captureFile ? HistoryListModel::Kind::captureRow : HistoryListModel::Kind::row;
            out.append(QStringLiteral("%1 %2 %3").arg(e->id.toString()).arg(int(kind)).arg(HistoryQuery::measured(*e).value_or(Micros(0)).count()));
        }
    }
    return out;
}

} // namespace

TEST(HistoryListMaking, StepByStepItIsTheListOfTheDaysGroupsCuts) {
    ManualClock clock{at(QDate(2024, 11, 20), QTime(12, 0))};
    const Fmt::Context ctx{&clock, QLocale(QLocale::English, QLocale::UnitedStates), kBerlin};
    const QList<WatchEvent> events = shuffledDays();
    const HistoryFilter chips[] = {HistoryFilter::all(), HistoryFilter::sensor(Sensor::camera), HistoryFilter::screenshot()};
    for (const HistoryFilter& chip : chips) {
        const EventRefs found = HistoryQuery::filtered(events, chip, QString());
        ASSERT_FALSE(found.isEmpty());
        for (const qsizetype steps : {1, 7, 100'000}) {
            SCOPED_TRACE(testing::Message() << "chip " << int(chip.kind()) << ", " << steps << " steps at a time");
            HistoryListModel::Making making(events, found, kBerlin);
            qsizetype turns = 1;
            while (!making.advance(steps)) ++turns;
            EXPECT_TRUE(making.done());
            // Each event looked at and placed, and room made for each item, a step each.
            const qsizetype items = expected(found, ctx).size();
            EXPECT_EQ(turns, (2 * found.size() + items + steps - 1) / steps);

            HistoryListModel model(ctx);
            model.show(chip, QString(), std::move(making));
            EXPECT_EQ(shown(model), expected(found, ctx));
            // The figures of the events in the list's order (its newest day first).
            EventRefs listed;
            for (const DayGroup& g : HistoryQuery::groups(found, ctx)) listed.append(g.events);
            EXPECT_EQ(model.stats(), HistoryQuery::stats(listed, chip, ctx));
        }
    }

    // Nothing found: made at once, and an empty list.
    HistoryListModel::Making nothing(events, EventRefs(), kBerlin);
    EXPECT_TRUE(nothing.advance(1));
    HistoryListModel model(ctx);
    model.show(HistoryFilter::all(), QStringLiteral("zzz"), std::move(nothing));
    EXPECT_EQ(model.rowCount(), 0);
}
