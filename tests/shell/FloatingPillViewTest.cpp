// The floating pill's view: which uses it lists and in what order, its rows' clocks and buttons,
// and rows kept by the use's key across reloads.
#include "OverlayFixture.h"

#include "kit/SensorStyle.h"
#include "shell/FloatingPillView.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"
#include "shell/PillRow.h"

#include <QCursor>
#include <QPointer>
#include <QTest>

namespace kv::test {
namespace {

class FloatingPillViewTest : public OverlayFixture {
protected:
    // Built from the fixture's members in an initialiser, which runs before SetUp(), so the base
    // class constructor must already have created the model. As a member of the derived class the
    // view is also destroyed before them.
    FloatingPillView view{*model, clock, sched};
    QStringList shownKeys() const {
        QStringList keys;
        for (const PillRow* row : view.rows()) keys << row->use().id();
        return keys;
    }
    // Each use starts half a second after the previous one, all within the pill's time.
    void startUses(int n) {
        for (int i = 0; i < n; ++i) {
            // A snapshot states the full set of uses, so each pass repeats the earlier ones: pass
            // 2 reports app0, app1 and app2, of which only app2 is new. Leaving app0 out would end
            // it instead of keeping its start.
            QSet<Key> keys;
            for (int j = 0; j <= i; ++j) keys.insert(key(Sensor::mic, QStringLiteral("com.app%1").arg(j).toUtf8()));
            feed->onSnapshot(Snapshot::activity(keys), clock.now());
            sched.advance(0.5);
        }
        view.reload();
    }
};

TEST_F(FloatingPillViewTest, RowsForUpToFourUsesThenAMoreButton) {
    struct Case {
        int uses;
        int rows;
        const char* more; // "" for none
    } cases[] = {{0, 0, ""}, {1, 1, ""}, {4, 4, ""}, {5, 4, "+1 more active"}, {6, 4, "+2 more active"}};
    for (const Case& c : cases) {
        // The cases share one view and model. Without ending the earlier uses, app0 would go into
        // the next case with its old session.
        report({});
        sched.advance(3.0); // past the end grace
        startUses(c.uses);
        ASSERT_EQ(view.rows().size(), std::size_t(c.rows)) << c.uses;
        // With five uses four get a row and one goes to the button. At four or fewer there is no
        // button at all, and its null pointer is read as an empty text.
        EXPECT_EQ(view.moreButton() ? view.moreButton()->text() : QString(), QString::fromUtf8(c.more)) << c.uses;
        if (c.rows == 0) {
            EXPECT_EQ(view.sizeHint(), QSize(0, 0));
            continue;
        }
        EXPECT_EQ(view.width(), 262) << c.uses;
        // The earliest-started first.
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(view.rows()[i]->use().key.bundleID, QStringLiteral("com.app%1").arg(i)) << c.uses;
        if (view.moreButton()) {
            // The count runs on across the cases, so the click is measured against its value just
            // before.
            const int before = mainOpened;
            click(view.moreButton());
            EXPECT_EQ(mainOpened, before + 1);
        }
    }
}

TEST_F(FloatingPillViewTest, OrderIsAStableSortByStart) {
    auto use = [this](const char* id, double start) {
        AppModel::ActiveUse u;
        u.key = key(Sensor::camera, id);
        u.start = at(start);
        return u;
    };
    const auto ids = [](const QList<AppModel::ActiveUse>& uses) {
        QStringList out;
        for (const auto& u : uses) out << u.key.bundleID;
        return out;
    };
    // a and d tie at 1, c and b at 5, and each pair keeps its input order. A tie broken by name
    // would put b before c.
    EXPECT_EQ(ids(FloatingPillView::ordered({use("c", 5), use("a", 1), use("b", 5), use("d", 1)})),
              QStringList({"a", "d", "c", "b"}));
    EXPECT_EQ(ids(FloatingPillView::ordered({})), QStringList());
}

TEST_F(FloatingPillViewTest, OneAppWithTwoSensorsHasTwoRows) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.a")});
    view.reload();
    ASSERT_EQ(view.rows().size(), 2u);
    // Rows are looked up by an id made from sensor and app together, so the same app gives two
    // different ids.
    PillRow* mic = view.row(key(Sensor::mic, "com.a").id());
    PillRow* cam = view.row(key(Sensor::camera, "com.a").id());
    ASSERT_TRUE(mic && cam);
    EXPECT_EQ(mic->surface().accent, QColor::fromRgb(0xFFE252));
    EXPECT_EQ(cam->surface().accent, QColor::fromRgb(0x30D158));
    EXPECT_NE(mic->closeButton(), cam->closeButton());
    EXPECT_EQ(mic->closeButton()->accessibleLabel(), "Hide Name of com.a Microphone indicator for this session");
    EXPECT_EQ(cam->closeButton()->accessibleLabel(), "Hide Name of com.a Camera indicator for this session");
    EXPECT_EQ(mic->width(), PillRow::kWidth);
}

TEST_F(FloatingPillViewTest, ClocksTickEachSecondFromTheRowsBuildAndStopWithIt) {
    report({key(Sensor::mic, "com.a")});
    view.reload();
    PillRow* row = view.rows().at(0);
    EXPECT_EQ(row->label()->clockText(), "0:00");
    // Half a second is not yet a whole one; the first tick comes 1.0 s after the row was built.
    sched.advance(0.5);
    EXPECT_EQ(row->label()->clockText(), "0:00");
    sched.advance(0.5);
    EXPECT_EQ(row->label()->clockText(), "0:01");
    // A second row ticks on its own schedule.
    sched.advance(0.5);
    // This is 1.5 s into the test, so the second row ticks at 2.5, 3.5 and so on, while the first
    // keeps to whole seconds.
    report({key(Sensor::mic, "com.a"), key(Sensor::screen, "com.b")});
    view.reload();
    PillRow* second = view.row(key(Sensor::screen, "com.b").id());
    ASSERT_NE(second, nullptr);
    // The reload that adds a row keeps the existing widget, and with it the running timer.
    EXPECT_EQ(view.rows().at(0), row);
    // Now at 2.1 s: the first row ticked at 2.0, the second is 0.6 s old.
    sched.advance(0.6); // the first row ticks, the second not yet
    EXPECT_EQ(row->label()->clockText(), "0:02");
    EXPECT_EQ(second->label()->clockText(), "0:00");
    sched.advance(0.5);
    EXPECT_EQ(second->label()->clockText(), "0:01");
    // Rebuilt from the start at each tick: no drift over a long run.
    sched.advance(60.0);
    EXPECT_EQ(row->label()->clockText(), "1:02");
    EXPECT_EQ(second->label()->clockText(), "1:01");

    // The rows go with their uses, and their timers with them.
    const std::size_t pending = sched.pendingCount();
    report({});
    sched.advance(3.0);
    view.reload();
    // Removed rows wait for deferred deletion, so they have to be flushed before the timers are
    // counted.
    flushDeletes();
    EXPECT_TRUE(view.rows().empty());
    // Two rows took at least one timer each with them. Other pending work may have run out in the
    // same 3 s, hence "at most".
    EXPECT_LE(sched.pendingCount(), pending - 2);
}

TEST_F(FloatingPillViewTest, AFutureStartShowsZero) {
    AppModel::ActiveUse u;
    u.key = key(Sensor::location, "com.f");
    u.appName = "Future";
    u.start = clock.now() + std::chrono::seconds(30);
    // Built without the view, from a use that the model does not know.
    PillRow row(*model, clock, sched, u);
    EXPECT_EQ(row.label()->clockText(), "0:00");
    // The start is still 28 s ahead, so the negative time is held at zero.
    sched.advance(2.0);
    EXPECT_EQ(row.label()->clockText(), "0:00");
}

TEST_F(FloatingPillViewTest, LabelOpensTheMainPanelCloseOnlyHides) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    view.reload();
    PillRow* a = view.row(key(Sensor::mic, "com.a").id());
    click(a->label());
    EXPECT_EQ(mainOpened, 1);
    EXPECT_EQ(a->label()->toolTip(), "Open Kestravine");
    // Becomes null when the row is deleted, which shows below that the hidden use's row is
    // destroyed and not just taken out of the list.
    QPointer<PillRow> gone = a;
    click(a->closeButton());
    EXPECT_EQ(mainOpened, 1);
    ASSERT_EQ(model->visiblePillUses().size(), 1);
    EXPECT_EQ(model->visiblePillUses()[0].key.bundleID, "com.b");
    EXPECT_EQ(model->active().size(), 2); // the session goes on
    // Closing changes what the model lists; the view's rows follow at the reload.
    view.reload();
    EXPECT_EQ(shownKeys(), QStringList({key(Sensor::camera, "com.b").id()}));
    flushDeletes();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(FloatingPillViewTest, ARowBuiltUnderTheRestingPointerLosesTheHoverWhenItMovesAway) {
    report({key(Sensor::mic, "com.a")});
    view.reload();
    view.move(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The pointer rests where a new row's close button is built: at the view's corner, before the
    // row moves into place. There it lies over the first row's close button.
    PillRow* first = view.rows()[0];
    // geometry() is relative to the button's parent, so its centre read as a point of the view is
    // where the button lies in a row still at (0, 0).
    const QPoint builtAt = first->closeButton()->geometry().center();
    QCursor::setPos(view.mapToGlobal(builtAt));
    QCoreApplication::processEvents();

    sched.advance(0.5);
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    view.reload();
    QCoreApplication::processEvents();
    PillRow* second = view.row(key(Sensor::camera, "com.b").id());
    ASSERT_TRUE(second);
    // If the second row had stayed in the corner, the pointer would really be over its button and
    // the hover check would mean nothing.
    ASSERT_NE(second->pos(), QPoint(0, 0));
    EXPECT_FALSE(second->closeButton()->hovered());
    EXPECT_TRUE(first->closeButton()->hovered());
}

TEST_F(FloatingPillViewTest, CloseAfterTheKeyRestartsHidesTheNewSession) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    view.reload();
    PillRow* row = view.row(key(Sensor::mic, "com.a").id());
    const QUuid firstSession = row->use().eventID;
    // The view is not reloaded while the mic is away, so it never sees the use missing and keeps
    // the row for the new session.
    report({key(Sensor::camera, "com.b")});
    sched.advance(3.0); // the mic session ends after its grace
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    sched.advance(1.0);
    view.reload();
    ASSERT_EQ(view.row(key(Sensor::mic, "com.a").id()), row);
    const QUuid secondSession = row->use().eventID;
    ASSERT_NE(firstSession, secondSession);
    // The clock counts from the new session's start, 1 s ago, not from the first one's.
    EXPECT_EQ(row->label()->clockText(), "0:01");
    // The row must pass on the session it holds now: hiding by the first eventID would leave the
    // new mic use listed.
    click(row->closeButton());
    EXPECT_EQ(model->visiblePillUses().size(), 1);
    EXPECT_EQ(model->visiblePillUses()[0].key.bundleID, "com.b");
}

} // namespace
} // namespace kv::test
