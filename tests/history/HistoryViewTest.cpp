#include "HistoryViewFixture.h"

#include "history/CsvExport.h"
#include "history/FilterChip.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryEmptyState.h"
#include "history/HistoryRow.h"
#include "history/SearchField.h"
#include "kit/AlertDialog.h"
#include "history/StatRow.h"
#include "history/StatTile.h"
#include "history/StorageNotice.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include "history/HistoryListView.h"
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// The list as text: "# day · n events" for a header, the row's name otherwise.
QStringList listed(const HistoryView& v) {
    QStringList out;
    const HistoryListModel& m = v.listModel();
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.item(r).kind == HistoryListModel::Kind::header) out.append("# " + m.headerDay(r) + " \u00B7 " + m.headerCount(r));
        else out.append(m.data(m.index(r), Qt::DisplayRole).toString());
    }
    return out;
}

FilterChip* chip(const HistoryView& v, const QString& label) {
    for (FilterChip* c : v.chips())
        if (c->label() == label) return c;
    ADD_FAILURE() << "no chip " << label.toStdString();
    return nullptr;
}

QAbstractButton* button(AlertDialog* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

bool showsList(const HistoryView& v) { return v.listView()->isVisible(); }

} // namespace

class HistoryViewTest : public HistoryViewFixture {
protected:
    void fill() {
        store->insert(use(Sensor::camera, "us.zoom.xos", at(13, 18, 0), 600, "Zoom"));
        store->insert(device(DeviceKind::lid, "Lid opened", "Built-in display", at(14, 7, 0)));
        store->insert(use(Sensor::mic, "com.apple.FaceTime", at(14, 8, 0), 90, "FaceTime"));
        store->insert(capture(DeviceKind::screenshot, "/home/u/Pictures/Shot 1.png", at(14, 8, 30)));
        store->insert(use(Sensor::camera, "com.apple.FaceTime", at(14, 9, 0), 300, "FaceTime"));
    }
};

TEST_F(HistoryViewTest, StartsAtItsDefaultsWithDaysNewestFirst) {
    fill();
    HistoryView& v = open();
    // Typing starts in the search field.
    EXPECT_EQ(v.focusWidget(), v.searchEdit());
    EXPECT_EQ(v.filter(), HistoryFilter::all());
    EXPECT_EQ(v.query(), QString());
    EXPECT_FALSE(v.confirmClear());
    EXPECT_FALSE(v.exportProblem());
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 4 events", "FaceTime", "Screenshot saved", "FaceTime", "Lid opened",
                                       "# Yesterday \u00B7 1 event", "Zoom"}));
    // Headers read as headings.
    const QModelIndex header = v.listModel().index(0);
    EXPECT_EQ(header.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("heading"));
    EXPECT_EQ(header.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Today, 4 events"));
    EXPECT_TRUE(chip(v, "All")->isSelected());
    EXPECT_FALSE(v.notice()->isVisible());
    // Today's tiles: one mic use of 90 s, one camera use of 300 s (yesterday's does not count).
    ASSERT_EQ(v.statTiles().size(), 4);
    EXPECT_EQ(v.statTiles()[0]->countText(), QStringLiteral("1 time"));
    EXPECT_EQ(v.statTiles()[1]->countText(), QStringLiteral("1 time"));
    EXPECT_EQ(v.statTiles()[1]->totalText(), Fmt::duration(300) + " total");
    EXPECT_EQ(v.statTiles()[2]->countText(), QStringLiteral("0 times"));
    EXPECT_FALSE(v.statRow()->isVisible());
}

TEST_F(HistoryViewTest, SearchTextSurvivesChipsAndTheSelectedChipChangesNothing) {
    fill();
    store->insert(use(Sensor::mic, "com.reincubate.camo", at(14, 6, 0), 20, "Camo"));
    HistoryView& v = open();
    QTest::keyClicks(v.searchEdit(), " cam ");
    EXPECT_EQ(v.query(), QStringLiteral(" cam "));
    settle();
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "Camo"}));

    chip(v, "Camera")->click();
    EXPECT_EQ(v.filter(), HistoryFilter::sensor(Sensor::camera));
    EXPECT_EQ(v.searchEdit()->text(), QStringLiteral(" cam "));
    EXPECT_EQ(v.query(), QStringLiteral(" cam "));
    EXPECT_FALSE(showsList(v));
    EXPECT_EQ(v.emptyState()->text(), HistoryEmptyState::kNoMatches);
    // The statistics stay, for the chip and the search text.
    EXPECT_TRUE(v.statRow()->isVisible());
    EXPECT_EQ(v.statRow()->values().label, QStringLiteral("Camera total"));
    EXPECT_EQ(v.statRow()->values().count, QStringLiteral("0 times"));
    EXPECT_TRUE(chip(v, "Camera")->isSelected());
    EXPECT_FALSE(chip(v, "All")->isSelected());

    chip(v, "Mic")->click();
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "Camo"}));
    QSignalSpy resets(&v.listModel(), &QAbstractItemModel::modelReset);
    chip(v, "Mic")->click();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(v.filter(), HistoryFilter::sensor(Sensor::mic));
}

TEST_F(HistoryViewTest, StatisticsFollowEachChip) {
    fill();
    store->insert(device(DeviceKind::usb, "USB drive attached", "Stick", at(14, 5, 0)));
    HistoryView& v = open();
    struct Case {
        const char* chip;
        HistoryFilter filter;
        StatRow::Values row;
    };
    const Case cases[] = {
        {"Mic", HistoryFilter::sensor(Sensor::mic),
         {Glyph::mic, QColor(0xFFE252), QColor(0x524400), "Mic total", "1 time", Fmt::duration(90)}},
        {"Camera", HistoryFilter::sensor(Sensor::camera),
         {Glyph::camera, QColor(0x30D158), QColor(0x0E431B), "Camera total", "2 times", Fmt::duration(900)}},
        {"Location", HistoryFilter::sensor(Sensor::location),
         {Glyph::location, QColor(0x0A84FF), QColor(0x002952), "Location total", "0 times", Fmt::duration(0)}},
        {"Screen", HistoryFilter::sensor(Sensor::screen),
         {Glyph::screen, QColor(0xFF453A), QColor(0xFFECEB), "Screen total", "0 times", Fmt::duration(0)}},
        {"Captures", HistoryFilter::screenshot(),
         {Glyph::screen, Theme::info(), Theme::onInfo(), "Saved captures", "1", "Today"}},
        {"Device", HistoryFilter::device(),
         {Glyph::lid, Theme::tileRaised(), Theme::textPrimary(), "Device activity while away", "2 events", "Today"}},
    };
    for (const Case& c : cases) {
        chip(v, c.chip)->click();
        EXPECT_EQ(v.filter(), c.filter) << c.chip;
        EXPECT_TRUE(v.statRow()->isVisible()) << c.chip;
        EXPECT_EQ(v.statRow()->values(), c.row) << c.chip << " " << v.statRow()->values().label.toStdString() << " "
                                                << v.statRow()->values().count.toStdString() << " "
                                                << v.statRow()->values().total.toStdString();
    }
    chip(v, "Captures")->click();
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "Screenshot saved"}));
    EXPECT_EQ(chip(v, "Captures")->toolTip(), QStringLiteral("Saved screenshots and possible recordings"));
    chip(v, "All")->click();
    EXPECT_TRUE(v.statTiles()[0]->isVisible());
    EXPECT_FALSE(v.statRow()->isVisible());
}

TEST_F(HistoryViewTest, EmptyStoreAndNoMatchesHaveTheirOwnSentences) {
    HistoryView& v = open();
    EXPECT_FALSE(showsList(v));
    EXPECT_TRUE(v.emptyState()->isVisible());
    EXPECT_EQ(v.emptyState()->text(), HistoryEmptyState::kNothingLogged);
    EXPECT_TRUE(v.statTiles()[0]->isVisible());
    EXPECT_EQ(v.statTiles()[0]->countText(), QStringLiteral("0 times"));
    // Both buttons work on an empty history as well.
    EXPECT_TRUE(v.exportButton()->isEnabled());
    EXPECT_TRUE(v.clearButton()->isEnabled());

    store->insert(use(Sensor::camera, "us.zoom.xos", at(14, 8, 0), 60, "Zoom"));
    EXPECT_TRUE(showsList(v));
    v.searchEdit()->setText("nothing like it");
    settle();
    EXPECT_EQ(v.emptyState()->text(), HistoryEmptyState::kNoMatches);
    v.searchEdit()->setText(" \t ");
    settle();
    EXPECT_TRUE(showsList(v));
}

TEST_F(HistoryViewTest, StoreChangesRebuildWhileOpen) {
    HistoryView& v = open();
    WatchEvent live = use(Sensor::camera, "us.zoom.xos", at(14, 9, 20), 0, "Zoom");
    live.end.reset();
    store->insert(live);
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "Zoom"}));
    EXPECT_EQ(v.statTiles()[1]->countText(), QStringLiteral("1 time"));
    store->endEvent(live.id, at(14, 9, 25), false);
    EXPECT_EQ(v.statTiles()[1]->totalText(), Fmt::duration(300) + " total");
}

TEST(HistoryViewNotice, StorageNoticeShowsOnlyWhileSet) {
    // A data folder that is a regular file cannot be used: the store says so in its notice.
    TempDir dir;
    QFile blocker(dir.file("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ManualClock clock;
    ManualScheduler sched(clock);
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    EventStore store(dir.file("data"), clock, sched);
    ASSERT_TRUE(store.storageNotice());
    CallLog log;
    FakeParts fakes(log, defaults, clock, sched);
    AppModel model(settings, store, std::move(fakes.parts));
    HistoryView v(model, store, settings);
    v.show();
    EXPECT_TRUE(v.notice()->isVisible());
    EXPECT_EQ(v.notice()->text(), *store.storageNotice());
    EXPECT_EQ(StorageNotice::color(), QColor(0xFF9F0A));
}

class HistoryListPlace : public HistoryViewTest {
protected:
    HistoryView& openLong() {
        for (int i = 0; i < 120; ++i)
            store->insert(use(i % 2 ? Sensor::mic : Sensor::camera, QStringLiteral("app.%1").arg(i % 7),
                              at(10 + i / 40, 1 + (i % 40) / 2, i % 60), 30, QStringLiteral("App %1").arg(i)));
        HistoryView& v = open();
        EXPECT_GT(bar()->maximum(), 2000);
        bar()->setValue(bar()->maximum() / 2 + 7);
        return v;
    }
    QScrollBar* bar() const { return view->listView()->verticalScrollBar(); }
    // The item at the top of the list and where it begins.
    std::pair<HistoryListModel::Key, int> top() const {
        const QModelIndex index = view->listView()->indexAt(QPoint(1, 0));
        return std::make_pair(view->listModel().key(index.row()), view->listView()->visualRect(index).top());
    }
    // The list shows its first item, a day header, from its top.
    void expectAtTop() const {
        EXPECT_EQ(bar()->value(), 0);
        EXPECT_TRUE(top().first.header);
        EXPECT_EQ(top().second, 0);
    }
};

TEST_F(HistoryListPlace, AChangeOfTheStoreKeepsTheTopItemInPlace) {
    openLong();
    const auto before = top();
    // A new live use at the top of the list.
    WatchEvent live = use(Sensor::camera, "us.zoom.xos", at(14, 9, 20), 0, "Zoom");
    live.end.reset();
    store->insert(live);
    EXPECT_EQ(top(), before);
    // The use ends.
    store->endEvent(live.id, at(14, 9, 21), false);
    EXPECT_EQ(top(), before);
    // A search text that normalises to none is the same list.
    view->searchEdit()->setText("  ");
    settle();
    EXPECT_EQ(top(), before);
}

TEST_F(HistoryListPlace, ANewSearchOrChipShowsItsResultFromTheTop) {
    HistoryView& v = openLong();
    v.searchEdit()->setText("App");
    settle();
    expectAtTop();
    EXPECT_GT(bar()->maximum(), 2000);

    bar()->setValue(bar()->maximum() / 2);
    chip(v, "Mic")->click();
    expectAtTop();

    // The same chip and search over a changed store stay where they are.
    bar()->setValue(bar()->maximum() / 2);
    const auto before = top();
    store->insert(use(Sensor::mic, "us.zoom.xos", at(14, 9, 20), 5, "App new"));
    EXPECT_EQ(top(), before);

    v.searchEdit()->setText("App 1");
    settle();
    expectAtTop();
}

// The search goes on between keys; what it found before the store changed is not what the list
// shows: the result is of the store as it is when typing pauses.
TEST_F(HistoryViewTest, AStoreChangeWhileASearchWaitsForTheTextToRestIsInTheResult) {
    fill();
    HistoryView& v = open();
    QTest::keyClicks(v.searchEdit(), "face");
    sched.runDue();
    store->insert(use(Sensor::camera, "com.apple.FaceTime", at(14, 9, 20), 5, "FaceTime"));
    QTest::keyClick(v.searchEdit(), 't');
    sched.runDue();
    store->remove({store->events().last().id}); // Zoom, yesterday
    settle();
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 3 events", "FaceTime", "FaceTime", "FaceTime"}));
}

// Store changes while a search's list waits for the text to rest: the list is made again from the
// search, which followed them, and is shown once, when the text has rested, holding every change.
TEST_F(HistoryViewTest, StoreChangesWhileASearchsListWaitsAreInItWhenTheTextRests) {
    fill();
    HistoryView& v = open();
    QSignalSpy resets(&v.listModel(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(v.searchEdit(), "facetime");
    sched.runDue(); // searched and listed; the text has not rested yet
    for (int i = 0; i < 3; ++i) {
        store->insert(use(Sensor::camera, "com.apple.FaceTime", at(14, 9, 20 + i), 5, "FaceTime"));
        sched.runDue();
    }
    store->remove({store->events().last().id});
    EXPECT_EQ(resets.count(), 0);
    settle();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 5 events", "FaceTime", "FaceTime", "FaceTime", "FaceTime", "FaceTime"}));
}

// Keys typed faster than the list follows rebuild it once, when typing pauses.
TEST_F(HistoryViewTest, QuickKeysRebuildTheListOnceTheyPause) {
    fill();
    HistoryView& v = open();
    QSignalSpy resets(&v.listModel(), &QAbstractItemModel::modelReset);
    for (const QChar c : QStringLiteral("facetime")) {
        QTest::keyClick(v.searchEdit(), c.toLatin1());
        sched.advance(HistoryView::kSearchSettle / 2);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(v.query(), QStringLiteral("facetime"));
    sched.advance(HistoryView::kSearchSettle / 2);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 2 events", "FaceTime", "FaceTime"}));
    // Within a tenth of a second of the last key, with room for the rebuild itself.
    EXPECT_LE(HistoryView::kSearchSettle, std::chrono::milliseconds(80));

    // A chip takes the text typed so far at once.
    QTest::keyClick(v.searchEdit(), Qt::Key_Backspace);
    chip(v, "Camera")->click();
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "FaceTime"}));
    EXPECT_EQ(resets.count(), 2);
    settle();
    EXPECT_EQ(resets.count(), 2);
}

// A closed window lets its list go (it can hold a whole history) and does nothing when the store
// changes; shown again, it rebuilds once, where it stood. A shown one updates without holding a copy
// of the store's list, so the store's next change copies nothing.
TEST_F(HistoryListPlace, AHiddenWindowLetsItsListGoUntilItIsShown) {
    HistoryView& v = openLong();
    EXPECT_TRUE(store->events().isDetached());
    const auto before = top();
    v.hide();
    EXPECT_EQ(v.listModel().rowCount(), 0);
    QSignalSpy resets(&v.listModel(), &QAbstractItemModel::modelReset);
    const QString todayCount = v.statTiles()[0]->countText();
    for (int i = 0; i < 5; ++i) {
        WatchEvent live = use(Sensor::mic, "us.zoom.xos", at(14, 9, 20 + i), 0, "Zoom");
        live.end.reset();
        store->insert(live);
        store->endEvent(live.id, at(14, 9, 21 + i), false);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(v.listModel().rowCount(), 0);
    EXPECT_EQ(v.statTiles()[0]->countText(), todayCount);

    v.show();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(v.listModel().rowCount(), 120 + 5 + 4); // and the new day's header
    EXPECT_EQ(v.statTiles()[0]->countText(), QStringLiteral("5 times"));
    EXPECT_EQ(top(), before);
    EXPECT_TRUE(store->events().isDetached());

    // Hidden and shown again with no change: the same list, where it stood.
    v.hide();
    v.show();
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(v.listModel().rowCount(), 120 + 5 + 4);
    EXPECT_EQ(top(), before);
}

TEST_F(HistoryViewTest, ClearAsksFirstAndKeepsLiveUses) {
    fill();
    WatchEvent live = use(Sensor::camera, "us.zoom.xos", at(14, 9, 20), 0, "Zoom");
    live.end.reset();
    store->insert(live);
    HistoryView& v = open();

    v.clearButton()->click();
    EXPECT_TRUE(v.confirmClear());
    AlertDialog* box = v.clearAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Clear completed history?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Completed events will be deleted. Live activity and alert preferences stay in place."));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->buttonRole(button(box, "Clear")), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(button(box, "Cancel")), QMessageBox::RejectRole);
    button(box, "Cancel")->click();
    EXPECT_FALSE(v.confirmClear());
    EXPECT_EQ(store->events().size(), 6);

    v.clearButton()->click();
    button(v.clearAlert(), "Clear")->click();
    EXPECT_FALSE(v.confirmClear());
    ASSERT_EQ(store->events().size(), 1);
    EXPECT_EQ(listed(v), QStringList({"# Today \u00B7 1 event", "Zoom"}));

    // Closing the alert any other way also ends the confirmation.
    v.clearButton()->click();
    v.clearAlert()->reject();
    EXPECT_FALSE(v.confirmClear());
    EXPECT_EQ(store->events().size(), 1);
}

class HistoryExport : public HistoryViewTest {
protected:
    // Runs one export and waits for its file to be written.
    void exportTo(std::optional<QString> answer) {
        panel.answers.append(answer);
        QSignalSpy done(view.get(), &HistoryView::exportFinished);
        view->exportButton()->click();
        if (answer) {
            ASSERT_TRUE(done.wait(10000));
        }
    }
    static QStringList lines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {"<unreadable>"};
        QStringList out = QString::fromUtf8(f.readAll()).split("\r\n");
        out.removeLast();
        return out;
    }
};

TEST_F(HistoryExport, CancelWritesNothing) {
    fill();
    open();
    exportTo(std::nullopt);
    EXPECT_EQ(panel.asked, QStringList({"Kestravine History.csv|CSV|csv"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(view->exportAlert(), nullptr);
}

TEST_F(HistoryExport, WritesTheFilteredListTakenWhenThePanelCloses) {
    fill();
    open();
    view->searchEdit()->setText("facetime");
    chip(*view, "Camera")->click();
    // No suffix given: ".csv" is added.
    exportTo(dir.file("history"));
    const QStringList got = lines(dir.file("history.csv"));
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].startsWith("start,end,duration_seconds"));
    EXPECT_TRUE(got[1].contains(",sensor,Camera,FaceTime,com.apple.FaceTime,")) << got[1].toStdString();

    view->searchEdit()->setText("no such thing");
    exportTo(dir.file("empty.CSV"));
    EXPECT_EQ(lines(dir.file("empty.CSV")).size(), 1);
}

TEST_F(HistoryExport, AFailureShowsTheSystemsTextAndTheNextExportWorks) {
    fill();
    open();
    QFile blocker(dir.file("folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = dir.file("folder/out.csv");
    const auto expected = CsvExport::write({}, target);
    ASSERT_TRUE(expected);

    exportTo(target);
    ASSERT_NE(view->exportAlert(), nullptr);
    EXPECT_EQ(view->exportProblem(), expected);
    EXPECT_EQ(view->exportAlert()->text(), QStringLiteral("Couldn\u2019t export history"));
    EXPECT_EQ(view->exportAlert()->informativeText(), *expected);
    button(view->exportAlert(), "OK")->click();
    EXPECT_FALSE(view->exportProblem());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->exportAlert(), nullptr);

    exportTo(dir.file("good.csv"));
    EXPECT_EQ(lines(dir.file("good.csv")).size(), 6);
    EXPECT_FALSE(view->exportProblem());
}

TEST_F(HistoryViewTest, ChipsSearchFieldAndTilesMeasure) {
    HistoryView& v = open();
    for (FilterChip* c : v.chips()) {
        const qreal text = TextLine{c->label(), Theme::labelStrong(), {}}.width();
        const bool glyph = c->label() != "All";
        EXPECT_EQ(c->height(), 28) << c->label().toStdString();
        EXPECT_EQ(c->width(), int(std::ceil(text + 20 + (glyph ? 16 : 0)))) << c->label().toStdString();
    }
    QWidget* field = v.searchEdit()->parentWidget();
    QWidget* toolbar = field->parentWidget();
    int chips = 0;
    for (FilterChip* c : v.chips()) chips += c->width();
    EXPECT_EQ(toolbar->width(), 640 - 2 * 16);
    EXPECT_EQ(field->height(), 28);
    EXPECT_EQ(v.searchEdit()->placeholderText(), QStringLiteral("Find activity"));
    // The field never gets narrower than shows its whole placeholder.
    const auto showsPlaceholder = [&] {
        const qreal text = TextLine{"Find activity", Theme::label(), {}}.width();
        return v.searchEdit()->contentsRect().width() - 2 * SearchField::kEditTextMargin >= std::ceil(text);
    };
    const int least = field->minimumSizeHint().width();
    // At the ideal width the chips and that least width do not share one line: the chips go below
    // the field, which takes the whole first line.
    ASSERT_GT(least + chips + 7 * 6, toolbar->width());
    EXPECT_EQ(field->width(), toolbar->width());
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_EQ(v.chips().first()->y(), field->y() + 28 + 6);
    EXPECT_EQ(v.chips().first()->x(), field->x());
    for (FilterChip* c : v.chips()) EXPECT_EQ(c->y(), v.chips().first()->y()) << c->label().toStdString();
    // A window wide enough holds everything on one line, the field taking what the chips leave.
    v.resize(least + chips + 7 * 6 + 2 * 16 + 40, 640);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->width(), toolbar->width() - chips - 7 * 6);
    EXPECT_EQ(v.chips().last()->geometry().right(), toolbar->width() - 1);
    for (FilterChip* c : v.chips()) EXPECT_EQ(c->y(), field->y()) << c->label().toStdString();
    EXPECT_TRUE(showsPlaceholder());
    v.resize(HistoryView::kIdealSize);
    QCoreApplication::processEvents();

    // Four tiles share the row, 8 apart, with 12 and 10 around their lines.
    const QList<StatTile*>& tiles = v.statTiles();
    EXPECT_EQ(tiles[1]->x() - tiles[0]->geometry().right() - 1, 8);
    const qreal lines = std::max(20.0, TextLine{"Mic", Theme::label(), {}}.height()) + 6 +
                        TextLine{"1", Theme::sectionTitle(), {}}.height() + 6 + TextLine{"1", Theme::caption(), {}}.height();
    EXPECT_EQ(tiles[0]->height(), int(std::ceil(lines + 20)));
    EXPECT_EQ(StatTile::countText(1500), QStringLiteral("1500 times"));
    EXPECT_EQ(StatTile::countText(1), QStringLiteral("1 time"));
    EXPECT_EQ(StatTile::countText(0), QStringLiteral("0 times"));
}
