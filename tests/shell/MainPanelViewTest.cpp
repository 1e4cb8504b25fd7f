// The main panel's content over a real model, store and updater: its frame, status, notices, update
// banner, sensor tiles, live rows and their clocks, recent list and dock.
#include "PanelViewRig.h"

#include "kit/ActivityRows.h"
#include "kit/GlassToggle.h"
#include "kit/NotchDockBar.h"
#include "kit/TextLabel.h"
#include "shell/FitOrScrollBody.h"
#include "shell/LiveActivitySection.h"
#include "shell/LiveRow.h"
#include "shell/MainPanelView.h"
#include "shell/NotchPrimaryPillStyle.h"
#include "shell/NoticeRow.h"
#include "shell/RecentActivitySection.h"
#include "shell/SensorActivitySection.h"
#include "shell/SensorTile.h"
#include "shell/StatusPill.h"
#include "shell/UpdateBannerView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::PanelViewRig;
using M = UpdateManager;

// Drives one panel view through a rig it owns. Tests change the rig's viewport, feed, updater or
// settings and read the widgets back. The view is null until make() runs, so the accessors below
// are valid only after it.
class MainPanelViewTest : public ::testing::Test {
protected:
    explicit MainPanelViewTest(bool unusableFolder = false) : rig(unusableFolder) {}
    ~MainPanelViewTest() override {
        // Destroying the view first lets the events it left behind run while the rig's model,
        // store and scheduler still exist.
        view.reset();
        QCoreApplication::processEvents();
    }
    MainPanelView& make() {
        view = std::make_unique<MainPanelView>(rig.env());
        return *view;
    }
    SensorTile* tile(Sensor s) const { return view->sensorActivity()->tile(s); }
    LiveActivitySection* live() const { return view->sensorActivity()->live(); }
    // Null when the app has no row, so tests assert on it before using a row that might be
    // missing.
    LiveRow* row(const char* id) const { return live()->row(QString::fromUtf8(id)); }
    // The running process of an app, so that asking it to quit reaches something.
    void running(const char* id, pid_t pid) { rig.processes.processes.push_back({pid, QString::fromUtf8(id), {}, 1}); }

    // Declared before the view so that it is built first and destroyed last; the view works on the
    // rig's model, settings and viewport.
    PanelViewRig rig;
    std::unique_ptr<MainPanelView> view;
};

TEST_F(MainPanelViewTest, WidthAndLayoutFollowTheViewport) {
    make();
    // The width is the viewport's maximum capped at 748, and the wide layout begins at exactly
    // 640. One view runs through all the cases, so it has to leave the wide layout at 639 and come
    // back to it at 640.
    struct Case { qreal maxWidth; int width; bool wide; } cases[] = {
        {1000, 748, true}, {700, 700, true}, {639, 639, false}, {640, 640, true}};
    for (const Case& c : cases) {
        rig.viewport.setMaxWidth(c.maxWidth);
        // Equal minimum and maximum mean the panel's width is fixed, leaving a layout no room to
        // stretch it.
        EXPECT_EQ(view->minimumWidth(), c.width) << c.maxWidth;
        EXPECT_EQ(view->maximumWidth(), c.width) << c.maxWidth;
        EXPECT_EQ(view->isWideLayout(), c.wide) << c.maxWidth;
    }
}

TEST_F(MainPanelViewTest, ABodyThatFitsShowsAsIsAndATallerOneScrollsInExactlyTheLimit) {
    make();
    EXPECT_FALSE(view->body()->isScrolling());
    EXPECT_TRUE(view->body()->scrollArea()->isHidden());
    EXPECT_EQ(view->bodyContent()->parentWidget(), view->body());

    rig.viewport.setMaxHeight(200); // limit 180
    // Without this the scrolling checks would prove nothing: a body of 180 or less would rightly
    // not scroll.
    ASSERT_GT(view->body()->naturalHeight(), 180);
    EXPECT_TRUE(view->body()->isScrolling());
    EXPECT_FALSE(view->body()->scrollArea()->isHidden());
    // The same content widget moves into the scroll area instead of being rebuilt, so pointers to
    // its children stay valid.
    EXPECT_EQ(view->body()->scrollArea()->widget(), view->bodyContent());
    EXPECT_EQ(view->body()->scrollArea()->minimumHeight(), 180);
    EXPECT_EQ(view->body()->scrollArea()->maximumHeight(), 180);
    EXPECT_EQ(view->body()->scrollArea()->verticalScrollBar()->value(), 0);

    // With room again the content must come back out of the scroll area and become the body's
    // direct child.
    rig.viewport.setMaxHeight(520);
    EXPECT_FALSE(view->body()->isScrolling());
    EXPECT_EQ(view->bodyContent()->parentWidget(), view->body());
    // A lower bound only: the hint must have room for the unscrolled body, 40 more pixels and the
    // dock's band.
    EXPECT_GE(view->sizeHint().height(), view->body()->naturalHeight() + 40 + int(NotchDockBar::kBandHeight));
}

TEST_F(MainPanelViewTest, StatusPillAndNoticeFollowTheFeed) {
    make();
    // No report has arrived yet, which is a different state from a report that lists nothing.
    EXPECT_EQ(view->statusPill()->look().text, "Waiting for the system");
    EXPECT_FALSE(view->statusNotice()->isHidden());
    EXPECT_EQ(view->statusNotice()->text(), "Waiting for the next system activity report.");
    EXPECT_TRUE(view->storageNotice()->isHidden());

    // An empty report still counts as an answer: the feed works and nothing is in use, so the
    // notice goes.
    rig.report({});
    EXPECT_EQ(view->statusPill()->look().text, "Monitoring");
    EXPECT_TRUE(view->statusNotice()->isHidden());

    // An unreadable report replaces the good one before it; the panel must not go on claiming that
    // it is monitoring.
    rig.reportUnreadable();
    EXPECT_EQ(view->statusPill()->look().text, "Limited visibility");
    EXPECT_EQ(view->statusNotice()->text(), "The last system report was unreadable. Current sensor use is unknown.");
}

class UnusableFolderTest : public MainPanelViewTest {
protected:
    // The choice has to go through the constructors, because the rig creates its store over that
    // folder before a test body runs.
    UnusableFolderTest() : MainPanelViewTest(true) {}
};

TEST_F(UnusableFolderTest, TheStorageNoticeComesFirstUnderTheBanner) {
    make();
    ASSERT_FALSE(view->storageNotice()->isHidden());
    EXPECT_EQ(view->storageNotice()->text(), EventStore::kFolderUnavailable);
    EXPECT_FALSE(view->statusNotice()->isHidden());
    // The cast relies on the content having a vertical box layout. indexOf gives -1 for a widget
    // that is not directly in it, and it counts hidden ones, so the banner holds place 0 even with
    // no update on offer.
    auto* stack = static_cast<QVBoxLayout*>(view->bodyContent()->layout());
    EXPECT_EQ(stack->indexOf(view->banner()), 0);
    EXPECT_EQ(stack->indexOf(view->storageNotice()), 1);
    EXPECT_EQ(stack->indexOf(view->statusNotice()), 2);
}

TEST_F(MainPanelViewTest, BannerFollowsTheUpdater) {
    make();
    UpdateBannerView* banner = view->banner();
    EXPECT_TRUE(banner->isHidden());
    const M::Release r{QStringLiteral("2.1.0"), 1000};

    // States are set by hand here, so the banner can be checked in each one without a download.
    rig.updates().setState(M::Available{r});
    ASSERT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->textLabel()->text(), "Kestravine 2.1.0 is available");
    ASSERT_TRUE(banner->dismissButton());
    EXPECT_EQ(banner->dismissButton()->accessibleName(), "Dismiss update notice");

    // Dismissed: gone; an install started elsewhere still shows its download.
    banner->dismissButton()->click();
    // The dismissal is remembered by version. It silences the offer of 2.1.0, but not the progress
    // of installing it.
    EXPECT_EQ(rig.updates().dismissedVersion(), "2.1.0");
    EXPECT_TRUE(banner->isHidden());
    rig.updates().setState(M::Downloading{r, 0.125});
    ASSERT_FALSE(banner->isHidden());
    // The share is rounded, not cut off: 0.125 is 12.5% and shows as 13%, and 0.995 is 99.5% and
    // shows as 100%.
    EXPECT_EQ(banner->textLabel()->text(), "Downloading 2.1.0\u2026 13%");
    rig.updates().setState(M::Downloading{r, 0.995});
    EXPECT_EQ(banner->textLabel()->text(), "Downloading 2.1.0\u2026 100%");

    // "Cancel" returns a started install to the offer.
    rig.updates().setActiveRelease(r);
    // The downloading state was only set, not reached by a real install, so the release that
    // cancelling returns to had to be supplied above.
    ASSERT_TRUE(banner->cancelButton());
    banner->cancelButton()->click();
    EXPECT_EQ(rig.updates().state(), M::State(M::Available{r}));
    EXPECT_TRUE(banner->isHidden()) << "still dismissed";

    rig.updates().setState(M::Verifying{r});
    EXPECT_EQ(banner->textLabel()->text(), "Verifying and installing Kestravine 2.1.0\u2026");
    rig.updates().setState(M::Installing{r});
    EXPECT_FALSE(banner->isHidden());
    // The banner is visible just before this loop, so the first state proves that it hides and the
    // others that it stays hidden. The wrapping in M::State gives the list a single element type.
    for (M::State s : {M::State(M::ManualInstallOpened{r}), M::State(M::Error{"x"}), M::State(M::Checking{}),
                       M::State(M::Idle{}), M::State(M::UpToDate{rig.clock.now()})}) {
        rig.updates().setState(s);
        EXPECT_TRUE(banner->isHidden());
    }
}

TEST_F(MainPanelViewTest, UpdateStartsTheInstall) {
    make();
    const M::Release r{QStringLiteral("2.1.0"), 1000};
    rig.updates().setState(M::Available{r});
    ASSERT_TRUE(view->banner()->updateButton());
    view->banner()->updateButton()->click();
    // Only leaving the offer is checked, so the test does not depend on which state the install
    // has reached by now.
    EXPECT_FALSE(std::holds_alternative<M::Available>(rig.updates().state())) << "the install took over";
}

TEST_F(MainPanelViewTest, TilesSayWhoUsesEachSensor) {
    make();
    // Before the first report the tiles must not claim that a sensor is idle.
    for (Sensor s : kAllSensors) EXPECT_EQ(tile(s)->subtitle(), "Unknown");
    rig.report({});
    for (Sensor s : kAllSensors) EXPECT_EQ(tile(s)->subtitle(), "No use reported");

    // Two camera apps: the earlier one is named, also in the tooltip.
    rig.report({PanelViewRig::key(Sensor::camera, "com.example.zoom")});
    // The pause gives the two apps different start times, without which "earliest first" would
    // have nothing to go by.
    rig.sched.advance(5.0);
    // A report lists all current uses, so Zoom has to be repeated here or its use would end.
    rig.report({PanelViewRig::key(Sensor::camera, "com.example.zoom"), PanelViewRig::key(Sensor::camera, "com.example.meet")});
    EXPECT_EQ(tile(Sensor::camera)->subtitle(), "Zoom");
    EXPECT_TRUE(tile(Sensor::camera)->toolTip().contains("Zoom"));
    EXPECT_EQ(tile(Sensor::mic)->toolTip(), QStringLiteral("<p style='white-space:pre'>Microphone</p>"));
    QStringList order;
    for (LiveRow* r : live()->rows()) order << r->app().name;
    EXPECT_EQ(order, (QStringList{"Zoom", "Meet"})) << "earliest start first";
    EXPECT_EQ(live()->countText(), "2 active");
    EXPECT_FALSE(live()->isHidden());

    // A use missing from a report does not end at once, so the tile and list are checked only
    // after virtual time has moved on.
    rig.report({});
    rig.sched.advance(3.0); // past the end grace
    EXPECT_EQ(tile(Sensor::camera)->subtitle(), "No use reported");
    EXPECT_TRUE(live()->isHidden());
}

TEST_F(MainPanelViewTest, MarkupInAnAppNameIsShownAsWritten) {
    make();
    rig.report({PanelViewRig::key(Sensor::mic, "com.example.<b>x</b>")});
    // The rig names an app by the part after the last dot, so the name here is the whole
    // "<b>x</b>". The tooltip is itself rich text, and an unescaped name would be drawn as bold.
    const QString tip = tile(Sensor::mic)->toolTip();
    EXPECT_FALSE(tip.contains("<b>"));
    EXPECT_TRUE(tip.contains("&lt;b&gt;"));
}

TEST_F(MainPanelViewTest, OneRowPerAppWithChipsInSensorOrder) {
    make();
    rig.report({PanelViewRig::key(Sensor::camera, "com.example.zoom")});
    rig.sched.advance(2.0);
    rig.report({PanelViewRig::key(Sensor::camera, "com.example.zoom"), PanelViewRig::key(Sensor::mic, "com.example.zoom")});
    ASSERT_EQ(live()->rows().size(), 1);
    // The camera started two seconds before the microphone, yet the microphone comes first: chips
    // follow the sensors' fixed order, not their start.
    EXPECT_EQ(row("com.example.zoom")->app().sensors, (std::vector<Sensor>{Sensor::mic, Sensor::camera}));
}

TEST_F(MainPanelViewTest, ClocksTickOnlyWhileThePanelIsShown) {
    make();
    rig.report({PanelViewRig::key(Sensor::mic, "com.example.zoom")});
    EXPECT_FALSE(live()->isTicking()) << "hidden: drawn once";
    rig.sched.advance(10.0);
    EXPECT_EQ(row("com.example.zoom")->clockText(), "0:00");

    // Showing must redraw the clock immediately; otherwise the old "0:00" would stand until the
    // next tick.
    rig.viewport.setIsVisible(true);
    EXPECT_EQ(row("com.example.zoom")->clockText(), "0:10") << "jumps on showing";
    EXPECT_TRUE(live()->isTicking());
    EXPECT_EQ(rig.sched.intervalOf(live()->tickTimer()), LiveActivitySection::kTick);
    // 10 + 49.9 makes 59.9 seconds, shown as 0:59: a second counts once it is complete.
    rig.sched.advance(49.9);
    EXPECT_EQ(row("com.example.zoom")->clockText(), "0:59");
    // Brings the total to 3725 seconds, which is 3600 + 120 + 5 and so 1:02:05. Minutes get a
    // leading zero once there are hours.
    rig.sched.advance(3725.0 - 59.9);
    EXPECT_EQ(row("com.example.zoom")->clockText(), "1:02:05");

    rig.viewport.setIsVisible(false);
    EXPECT_FALSE(live()->isTicking());
}

TEST_F(MainPanelViewTest, SystemServicesHasNoQuitButton) {
    make();
    rig.report({PanelViewRig::key(Sensor::location, "System Services"), PanelViewRig::key(Sensor::mic, "com.example.zoom")});
    ASSERT_TRUE(row("System Services"));
    EXPECT_EQ(row("System Services")->quitButton(), nullptr);
    // A row from the same report that does have the button shows that its absence depends on the
    // id.
    EXPECT_NE(row("com.example.zoom")->quitButton(), nullptr);
}

TEST_F(MainPanelViewTest, AskToQuitAnswersOnceAndTheAnswerLivesWithTheRow) {
    make();
    // Shown before anything is asked, because a change of visibility drops the answers, as the end
    // of this test checks.
    rig.viewport.setIsVisible(true);
    // Only Zoom gets a process; the other app has none, so asking it to quit must fail.
    running("com.example.zoom", 4242);
    rig.report({PanelViewRig::key(Sensor::mic, "com.example.zoom"), PanelViewRig::key(Sensor::camera, "com.example.gone")});

    LiveRow* zoom = row("com.example.zoom");
    zoom->quitButton()->click();
    EXPECT_EQ(zoom->result(), "Quit requested");
    EXPECT_FALSE(zoom->quitButton()->isEnabled());
    EXPECT_EQ(rig.processes.signalled, std::vector<pid_t>{4242});
    // Qt ignores click() on a disabled button, so disabling it is enough to prevent a second
    // signal.
    zoom->quitButton()->click();
    EXPECT_EQ(rig.processes.signalled.size(), 1u) << "asks at most once";

    row("com.example.gone")->quitButton()->click();
    EXPECT_EQ(row("com.example.gone")->result(), "That app is no longer available to quit.");

    // Ticks and a new app leave the answer alone.
    rig.sched.advance(3.0);
    rig.report({PanelViewRig::key(Sensor::mic, "com.example.zoom"), PanelViewRig::key(Sensor::camera, "com.example.gone"),
                PanelViewRig::key(Sensor::screen, "com.example.rec")});
    // The same pointer means the row was updated in place, which is how its answer survives.
    EXPECT_EQ(row("com.example.zoom"), zoom);
    EXPECT_EQ(zoom->result(), "Quit requested");

    // The app leaves: its row and answer go; when it comes back it may be asked again.
    rig.report({PanelViewRig::key(Sensor::camera, "com.example.gone"), PanelViewRig::key(Sensor::screen, "com.example.rec")});
    rig.sched.advance(3.0);
    // From here the old pointer must not be used; the returning app's row is looked up afresh.
    EXPECT_EQ(row("com.example.zoom"), nullptr);
    rig.report({PanelViewRig::key(Sensor::mic, "com.example.zoom"), PanelViewRig::key(Sensor::camera, "com.example.gone"),
                PanelViewRig::key(Sensor::screen, "com.example.rec")});
    ASSERT_TRUE(row("com.example.zoom"));
    EXPECT_FALSE(row("com.example.zoom")->result());
    EXPECT_TRUE(row("com.example.zoom")->quitButton()->isEnabled());

    // Hiding the panel changes the rows' form: answers are dropped.
    EXPECT_TRUE(row("com.example.gone")->result());
    rig.viewport.setIsVisible(false);
    EXPECT_FALSE(row("com.example.gone")->result());
}

TEST_F(MainPanelViewTest, RecentListShowsTheNewestFinishedSessionsAndCaptures) {
    make();
    EXPECT_TRUE(view->recentActivity()->showsEmptyText());
    // Inserted oldest first; the store keeps the newest first.
    for (const WatchEvent& e : {rig.event(70, Sensor::location, std::nullopt, 1, "Older"),
                                rig.event(60, Sensor::mic, std::nullopt, 1, "Next"),
                                rig.event(50, std::nullopt, DeviceKind::screenshot, 0, "Screenshot"),
                                rig.event(40, Sensor::camera, std::nullopt, 1, "Camera"),
                                rig.event(30, std::nullopt, DeviceKind::lid, 0, "Lid closed"),
                                rig.event(20, Sensor::camera, std::nullopt, std::nullopt, "LiveA"),
                                rig.event(10, Sensor::mic, std::nullopt, std::nullopt, "LiveB")})
        rig.store.insert(e);
    // Of the seven, LiveA and LiveB have no end and the lid event is not a capture, so they are
    // left out. Of the four remaining, the list takes the three newest and "Older" falls off.
    QStringList shown;
    QStringList kinds;
    for (EventRow* r : view->recentActivity()->rows()) {
        // The rig gives sensor events an app name and device events a title, so one of the two is
        // set.
        shown << (r->event().appName ? *r->event().appName : *r->event().title);
        kinds << (qobject_cast<DeviceEventRow*>(r) ? "device" : "recent");
    }
    EXPECT_EQ(shown, (QStringList{"Camera", "Screenshot", "Next"}));
    EXPECT_EQ(kinds, (QStringList{"recent", "device", "recent"}));
    EXPECT_FALSE(view->recentActivity()->showsEmptyText());

    // Rows are kept by event id while their event is unchanged.
    EventRow* first = view->recentActivity()->rows().front();
    // This event is the newest in the store but is not listed, so the list is worked out again
    // with the same result and must keep its first row.
    rig.store.insert(rig.event(5, std::nullopt, DeviceKind::keyboard, 0, "Keys"));
    EXPECT_EQ(view->recentActivity()->rows().front(), first);
}

TEST_F(MainPanelViewTest, ButtonsCallTheirSlotsAndDoNothingWhenUnset) {
    make();
    const MainPanelFooter& f = view->footer();
    // Unset slots: nothing happens.
    f.inspect->click();
    f.settingsButton->click();
    view->recentActivity()->historyButton()->click();

    int connections = 0, settingsOpened = 0, history = 0;
    // The slots are filled after the view was built and clicked, so the buttons have to look them
    // up at each click instead of keeping a copy.
    rig.model->openConnections = [&] { ++connections; };
    rig.model->openSettings = [&] { ++settingsOpened; };
    rig.model->openHistory = [&] { ++history; };
    f.inspect->click();
    f.settingsButton->click();
    view->recentActivity()->historyButton()->click();
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(history, 1);

    EXPECT_EQ(f.inspect->toolTip(), "Inspect network connections and open files");
    EXPECT_EQ(f.settingsButton->toolTip(), "Open settings and permissions");
    EXPECT_EQ(f.settingsButton->accessibleName(), "Settings");
    EXPECT_EQ(f.awayToggle->toolTip(), "Track enabled activity while the computer is locked");
}

TEST_F(MainPanelViewTest, TheSwitchWritesAwayModeAndFollowsIt) {
    make();
    // Away mode must start on, or the key press below would turn it on instead of off.
    ASSERT_TRUE(rig.settings.awayMode());
    QTest::keyClick(view->footer().awayToggle, Qt::Key_Space);
    EXPECT_FALSE(rig.settings.awayMode());
    // The other direction: a change made in the settings has to move the switch, with no click
    // involved.
    rig.settings.setAwayMode(true);
    EXPECT_TRUE(view->footer().awayToggle->isOn());
    rig.settings.setFrost(30);
    EXPECT_EQ(view->dock()->frost(), 30);
}

} // namespace
} // namespace kv
