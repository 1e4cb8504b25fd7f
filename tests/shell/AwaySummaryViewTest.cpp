// The away summary over a real model: lock, events recorded while away, unlock; then what the panel
// says, how it splits and cuts the events, how it sizes and what its dock buttons call.
#include "PanelViewRig.h"

#include "core/Fmt.h"
#include "kit/ActivityRows.h"
#include "kit/DockButtons.h"
#include "kit/TextLabel.h"
#include "shell/AwaySummaryView.h"
#include "shell/CardFrame.h"
#include "shell/FitOrScrollBody.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::PanelViewRig;

// One section as shown: its title, its rows' kinds and names, and its counter line.
struct ShownSection {
    QString title;
    QStringList rows;
    // Empty when the section has no counter label, so "" in a test means that nothing was cut.
    QString more;
};

class AwaySummaryViewTest : public ::testing::Test {
protected:
    ~AwaySummaryViewTest() override {
        // The view goes first, and the events still queued then run while the rig it was built
        // from is alive.
        view.reset();
        QCoreApplication::processEvents();
    }
    // Comes first in each test: the helpers below read through `view`, which is null until then.
    AwaySummaryView& make() {
        view = std::make_unique<AwaySummaryView>(rig.env());
        return *view;
    }
    // Kinds alternate from lid, so devices(3) gives lid, keyboard, lid. None of them is a capture,
    // so they all belong to the device section.
    QList<WatchEvent> devices(int n) {
        QList<WatchEvent> out;
        for (int i = 0; i < n; ++i)
            out << rig.event(1, std::nullopt, i % 2 ? DeviceKind::keyboard : DeviceKind::lid, 0, QString("Device %1").arg(i));
        return out;
    }
    QList<ShownSection> sections() const {
        QList<ShownSection> out;
        QLayout* column = view->sectionsWidget()->layout();
        for (int i = 0; i < column->count(); ++i) {
            QWidget* box = column->itemAt(i)->widget();
            // isHidden() asks about the box itself. isVisible() would also be false for a box
            // whose parent is not shown, and would drop sections that the panel means to show.
            if (!box || box->isHidden()) continue;
            ShownSection s;
            // The casts below are unchecked and rely on the order of the box's layout: title,
            // card, then the counter if there is one. A change to that order in the view has to be
            // made here too.
            QLayout* parts = box->layout();
            s.title = static_cast<TextLabel*>(parts->itemAt(0)->widget())->text();
            auto* card = static_cast<CardFrame*>(parts->itemAt(1)->widget());
            for (int r = 0; r < card->rows()->count(); ++r) {
                auto* row = static_cast<EventRow*>(card->rows()->itemAt(r)->widget());
                const WatchEvent& e = row->event();
                // The prefix comes from the row's class, not from the event, so a test can tell
                // how an event is drawn. An event without a title must have an app name.
                s.rows << QString("%1 %2").arg(qobject_cast<DeviceEventRow*>(row) ? "device" : "recent",
                                              e.title ? *e.title : *e.appName);
            }
            if (parts->count() > 2) s.more = static_cast<TextLabel*>(parts->itemAt(2)->widget())->text();
            out << s;
        }
        return out;
    }

    // Declared before the view, so it is built first and destroyed last.
    PanelViewRig rig;
    std::unique_ptr<AwaySummaryView> view;
};

TEST_F(AwaySummaryViewTest, NoEventsGivesTheDurationAndAPluralZero) {
    make();
    rig.awayPeriod(125, {});
    EXPECT_EQ(view->subtitle(), "Locked " + Fmt::duration(125) + " \u00B7 0 events");
    EXPECT_TRUE(sections().isEmpty());
    EXPECT_TRUE(view->body()->isHidden());
}

TEST_F(AwaySummaryViewTest, OneEvent) {
    make();
    rig.awayPeriod(60, devices(1));
    EXPECT_EQ(view->subtitle(), "Locked " + Fmt::duration(60) + " \u00B7 1 event");
    ASSERT_EQ(sections().size(), 1);
    EXPECT_EQ(sections()[0].title, "Device activity");
}

TEST_F(AwaySummaryViewTest, DeviceSectionShowsSixAndCountsTheRest) {
    make();
    rig.awayPeriod(60, devices(7));
    ASSERT_EQ(sections().size(), 1);
    EXPECT_EQ(sections()[0].rows.size(), 6);
    EXPECT_EQ(sections()[0].more, "+ 1 more in History");

    // Exactly at the limit and on the same view: the counter left by the seven events has to go
    // away.
    rig.awayPeriod(60, devices(6));
    ASSERT_EQ(sections().size(), 1);
    EXPECT_EQ(sections()[0].rows.size(), 6);
    EXPECT_EQ(sections()[0].more, "");
}

TEST_F(AwaySummaryViewTest, SensorSectionShowsFourWithCapturesAsDeviceRows) {
    make();
    QList<WatchEvent> events = devices(2);
    // Recorded oldest first; the history and the report list the newest first.
    events << rig.event(1, Sensor::mic, std::nullopt, 1, "Talk") << rig.event(1, Sensor::camera, std::nullopt, 1, "Cam")
           << rig.event(1, std::nullopt, DeviceKind::screenshot, 0, "Screenshot")
           << rig.event(1, Sensor::location, std::nullopt, 1, "Maps") << rig.event(1, Sensor::screen, std::nullopt, 1, "Rec");
    rig.awayPeriod(60, events);
    // Five events go to the sensors, as the screenshot counts there although it has a DeviceKind.
    // Four are shown and one is left to the counter. The screenshot is the third of the five from
    // either end, so it is among the four shown.
    const QList<ShownSection> s = sections();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].title, "Device activity");
    EXPECT_EQ(s[1].title, "Sensors");
    EXPECT_EQ(s[1].rows.size(), 4);
    EXPECT_TRUE(s[1].rows.contains("device Screenshot")) << s[1].rows.join(", ").toStdString();
    EXPECT_EQ(s[1].more, "+ 1 more in History");
    // The subtitle counts what was recorded, 2 + 5 = 7, not the six rows on show.
    EXPECT_EQ(view->subtitle(), "Locked " + Fmt::duration(60) + " \u00B7 7 events");
}

TEST_F(AwaySummaryViewTest, RowsAreKeptByEventWhileThePanelRendersAgain) {
    make();
    rig.awayPeriod(60, devices(2));
    auto firstRow = [this] {
        auto* card = static_cast<CardFrame*>(view->sectionsWidget()->layout()->itemAt(0)->widget()->layout()->itemAt(1)->widget());
        return card->rows()->itemAt(0)->widget();
    };
    QWidget* before = firstRow();
    // A settings change makes the panel render again with the same events; the same widget must
    // still be there, not an equal one built anew.
    rig.settings.setFrost(20);
    EXPECT_EQ(firstRow(), before);
    EXPECT_EQ(sections()[0].rows.size(), 2);
    // A new away period brings new events, so the row is replaced. The old pointer is only
    // compared, never followed.
    rig.awayPeriod(60, devices(1));
    EXPECT_NE(firstRow(), before);
}

TEST_F(AwaySummaryViewTest, OnlySensorEventsPutTheSensorSectionFirst) {
    make();
    rig.awayPeriod(60, {rig.event(1, Sensor::mic, std::nullopt, 1, "Talk")});
    // The device section leaves no empty heading behind when it has no events.
    ASSERT_EQ(sections().size(), 1);
    EXPECT_EQ(sections()[0].title, "Sensors");
    EXPECT_EQ(sections()[0].rows, QStringList{"recent Talk"});
}

TEST_F(AwaySummaryViewTest, WidthAndFitOrScroll) {
    make();
    rig.viewport.setMaxWidth(1000);
    // The panel takes the width on offer up to 520.
    EXPECT_EQ(view->maximumWidth(), 520);
    rig.viewport.setMaxWidth(500);
    EXPECT_EQ(view->maximumWidth(), 500);

    rig.awayPeriod(60, devices(2));
    EXPECT_FALSE(view->body()->isScrolling());
    rig.awayPeriod(60, devices(7) + QList<WatchEvent>{rig.event(1, Sensor::mic, std::nullopt, 1, "Talk")});
    rig.viewport.setMaxHeight(200); // limit 160
    EXPECT_TRUE(view->body()->isScrolling());
    EXPECT_EQ(view->body()->scrollArea()->maximumHeight(), 160);
    // The events have not changed since scrolling began: a higher limit alone must make the body
    // fit again.
    rig.viewport.setMaxHeight(1000);
    EXPECT_FALSE(view->body()->isScrolling());
}

TEST_F(AwaySummaryViewTest, DockButtonsCloseThenOpenHistoryAndSkipUnsetSlots) {
    make();
    EXPECT_TRUE(view->reviewButton()->buttonStyle().active);
    EXPECT_FALSE(view->dismissButton()->buttonStyle().active);
    view->reviewButton()->click(); // nothing set: nothing happens
    view->dismissButton()->click();

    QStringList calls;
    // The slots keep a reference to the local `calls`, so no button may be clicked after the test
    // body has ended.
    rig.model->openHistory = [&] { calls << "openHistory"; };
    // closeAway is still unset here: it is skipped, and the history opens all the same.
    view->reviewButton()->click();
    EXPECT_EQ(calls, QStringList{"openHistory"});
    rig.model->closeAway = [&] { calls << "closeAway"; };
    calls.clear();
    view->reviewButton()->click();
    EXPECT_EQ(calls, (QStringList{"closeAway", "openHistory"}));
    calls.clear();
    view->dismissButton()->click();
    EXPECT_EQ(calls, QStringList{"closeAway"});
}

} // namespace
} // namespace kv
