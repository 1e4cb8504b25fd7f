// Start-up, termination and the status item of the application delegate.
#include "ShellFixture.h"

#include "kit/AppearanceNotifier.h"
#include "shell/StatusIcon.h"

using namespace kv;
using namespace kv::test;

namespace {

using Status = AppModel::MonitorStatus;

// Follows the delegate from before launch to termination through what it hands the fake status
// item: image, template flag, tooltip and visibility. build() launches at once, while build(false)
// leaves applicationDidFinishLaunching() to the test. Queued work runs in nextTurn() and timed
// work when the fake scheduler is advanced. The item counts each time something is set, and the
// tests compare those counts before and after, so a needless redraw fails as well as a missing
// one.
class DelegateStatus : public ShellFixture {};

TEST_F(DelegateStatus, StartUpBuildsTheModelOnceStartsItAndRendersOnce) {
    build(false);
    EXPECT_EQ(modelPartsMade, 0); // nothing but the settings and the queue before launching
    EXPECT_EQ(item, nullptr);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(modelPartsMade, 1);
    EXPECT_EQ(log.of(QStringLiteral("sensors")), QStringList{QStringLiteral("sensors.start")});
    // Setting the slots, starting the model and drawing the icon must add up to a single image.
    EXPECT_EQ(item->images, 1);
    EXPECT_EQ(item->tooltip, QStringLiteral("Kestravine · Waiting for the system"));
    EXPECT_EQ(item->image.size(), QSize(48, 36)); // mark and the orange dot
    EXPECT_FALSE(item->isTemplate);
    // Here the slots are only checked for being set. ModelSlotsReachTheShell and, for
    // onActiveChange, RendersOnlyWhatChanged call them.
    for (auto slot : {bool(delegate->model().openHistory), bool(delegate->model().openSettings),
                      bool(delegate->model().openConnections), bool(delegate->model().openMain),
                      bool(delegate->model().closeAway), bool(delegate->model().onActiveChange),
                      bool(delegate->model().onAwayReport), bool(delegate->model().onAlert)})
        EXPECT_TRUE(slot);
    EXPECT_TRUE(bool(delegate->alerts().onChange));
}

TEST_F(DelegateStatus, FollowsTheFeedAndTheHideIconSetting) {
    struct Case {
        const char* what;
        bool hideIcon;
        std::function<void(ShellFixture&)> feed;
        bool visible;
        // Half the image's width in pixels, since the icon is drawn at twice its size: 33 here
        // means an image 66 pixels wide.
        int width;
        bool isTemplate;
        const char* tooltip;
    };
    // The icon hides only when the setting is on and the feed reports no use; waiting stays
    // visible even with the setting on. The widths tell the drawings apart: 14 for the mark alone,
    // 24 with a status dot, 33 with two sensors, 6 for a dot without the mark. The two sensors are
    // reported screen first yet named microphone first, so the tooltip does not keep the order of
    // the report.
    const Case cases[] = {
        {"reporting, idle", false, [](ShellFixture& f) { f.report({}); }, true, 14, true,
         "Kestravine · No sensor use reported"},
        {"reporting, idle, hidden icon", true, [](ShellFixture& f) { f.report({}); }, false, 6, false,
         "Kestravine · No sensor use reported"},
        {"camera with hidden icon: a dot alone", true,
         [](ShellFixture& f) { f.report({key(Sensor::camera, "com.example.cam")}); }, true, 6, false,
         "Kestravine · Camera in use"},
        {"waiting, hidden icon does not hide", true, [](ShellFixture&) {}, true, 24, false,
         "Kestravine · Waiting for the system"},
        {"two sensors", false,
         [](ShellFixture& f) { f.report({key(Sensor::screen, "b"), key(Sensor::mic, "a")}); }, true, 33, false,
         "Kestravine · Microphone, Screen Recording in use"},
        {"reconnecting", false, [](ShellFixture& f) { f.doubles.feed->onDisconnect(); }, true, 24, false,
         "Kestravine · Reconnecting"},
        {"limited", false,
         [](ShellFixture& f) { f.doubles.feed->onSnapshot(AppModel::Snapshot::unavailable(), f.clock.now()); }, true,
         24, false, "Kestravine · Limited visibility"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The former delegate goes before the next is built, so no case inherits its rendered
        // status. The setting is then made before launch, so the first drawing already sees it.
        delegate.reset();
        build(false);
        delegate->settings().setHideIcon(c.hideIcon);
        delegate->applicationDidFinishLaunching();
        c.feed(*this);
        nextTurn();
        EXPECT_EQ(item->visible, c.visible);
        EXPECT_EQ(item->image.width(), 2 * c.width);
        EXPECT_EQ(item->isTemplate, c.isTemplate);
        EXPECT_EQ(item->tooltip, QString::fromUtf8(c.tooltip));
        EXPECT_EQ(delegate->lastStatus()->tooltip, item->tooltip);
    }
}

TEST_F(DelegateStatus, RendersOnlyWhatChanged) {
    build();
    report({});
    // The counts are taken after the first report, so what launch and that report drew does not
    // matter below.
    const int images = item->images, tooltips = item->tooltips, visibility = item->visibilitySets;
    delegate->refreshStatus(); // nothing new
    delegate->model().onActiveChange();
    EXPECT_EQ(item->images, images);
    EXPECT_EQ(item->tooltips, tooltips);
    EXPECT_EQ(item->visibilitySets, visibility);

    // Idle and reporting: the template follows the desktop by itself.
    Theme::setAppearance(Appearance::dark);
    delegate->refreshStatus();
    EXPECT_EQ(item->images, images);
    // The new darkness is remembered even though no image was drawn for it. If it were not, later
    // comparisons would start from an outdated state.
    EXPECT_TRUE(delegate->lastStatus()->dark);

    // With a sensor in use the mark is drawn white on dark and dimmed black on light.
    report({key(Sensor::camera, "cam")});
    EXPECT_EQ(item->images, images + 1);
    // The sampled pixel lies inside the mark. On dark it is opaque white, and on light its alpha
    // is 217, which is 85% of 255 rounded.
    EXPECT_EQ(item->image.pixelColor(17, 25), QColor(Qt::white));
    Theme::setAppearance(Appearance::light);
    delegate->refreshStatus();
    EXPECT_EQ(item->images, images + 2);
    EXPECT_EQ(item->image.pixelColor(17, 25).alpha(), 217);
    // Of all the refreshes since the counts were taken, only the camera report changed the text.
    // The two appearance changes must not set the tooltip again.
    EXPECT_EQ(item->tooltips, tooltips + 1);
}

TEST_F(DelegateStatus, AppearanceChangesAreDebounced) {
    build();
    report({key(Sensor::mic, "a")});
    const int images = item->images;
    // Other work may be waiting in the scheduler, so the checks compare with this count instead of
    // with zero.
    const std::size_t pending = sched.pendingCount();

    // The shown darkness: nothing scheduled.
    emit Theme::appearanceNotifier().appearanceChanged(Appearance::light);
    nextTurn();
    EXPECT_EQ(sched.pendingCount(), pending);

    // Three changes within 0.08 s: one refresh, 0.08 s after the last.
    Theme::setAppearance(Appearance::dark);
    nextTurn();
    // The changes come at 0, 0.03 and 0.06 s, so the refresh is due at 0.14. Advancing 0.079
    // reaches 0.139 with nothing drawn, and 0.002 more reaches 0.141 with one new image.
    sched.advance(0.03);
    emit Theme::appearanceNotifier().appearanceChanged(Appearance::dark);
    nextTurn();
    sched.advance(0.03);
    emit Theme::appearanceNotifier().appearanceChanged(Appearance::dark);
    nextTurn();
    // One more entry, not three: each change replaces the waiting refresh instead of adding
    // another.
    EXPECT_EQ(sched.pendingCount(), pending + 1);
    sched.advance(0.079);
    EXPECT_EQ(item->images, images);
    sched.advance(0.002);
    EXPECT_EQ(item->images, images + 1);
    EXPECT_TRUE(delegate->lastStatus()->dark);
    EXPECT_EQ(sched.pendingCount(), pending);
}

TEST_F(DelegateStatus, ATrayOfAnotherDarknessRedrawsTheColouredStatesOnlyAfterTheDebounce) {
    build();
    // Idle: the host tints the template itself.
    report({});
    const int idle = item->images;
    item->trayTurns(Theme::appearance() != Appearance::dark);
    // This goes past the 0.08 s debounce, so a redraw that was merely late would show up too.
    sched.advance(0.1);
    EXPECT_EQ(item->images, idle);

    report({key(Sensor::camera, "cam")});
    const int images = item->images;
    // The first turn set the tray against the application's appearance and this one brings them
    // back together. A redraw here means the icon had been following the tray, since the
    // application's own appearance never changed.
    item->trayTurns(!*item->trayDark);
    sched.advance(0.079);
    EXPECT_EQ(item->images, images);
    sched.advance(0.002);
    EXPECT_EQ(item->images, images + 1);
    EXPECT_EQ(delegate->lastStatus()->dark, *item->trayDark);
}

TEST_F(DelegateStatus, SettingsRefreshOnALaterTurnOncePerChange) {
    build();
    report({});
    const int visibility = item->visibilitySets;
    delegate->settings().setHideIcon(true);
    EXPECT_TRUE(item->visible); // not yet: the refresh comes on a later turn
    nextTurn();
    EXPECT_FALSE(item->visible);
    EXPECT_EQ(item->visibilitySets, visibility + 1);
    delegate->settings().setHideIcon(true); // an equal value still refreshes, which finds nothing new
    // Both changes fall in the same turn, yet the visibility may be set only once more, bringing
    // the total since the start to 2: one hide and one show.
    delegate->settings().setHideIcon(false);
    nextTurn();
    EXPECT_TRUE(item->visible);
    EXPECT_EQ(item->visibilitySets, visibility + 2);
}

TEST_F(DelegateStatus, TerminationCancelsTheDebounceStopsTheModelAndFlushes) {
    build();
    report({key(Sensor::mic, "a")});
    Theme::setAppearance(Appearance::dark);
    nextTurn();
    // The debounce is the earliest work waiting, so nextDue() gives its time. That lets the test
    // see below that termination removed this very entry, whatever else remains scheduled.
    const auto debounce = sched.nextDue();
    ASSERT_TRUE(debounce);
    EXPECT_EQ(*debounce, AppDelegate::kAppearanceDebounce);
    delegate->applicationWillTerminate();
    const std::size_t after = sched.pendingCount();
    EXPECT_NE(sched.nextDue(), debounce);
    EXPECT_EQ(log.of(QStringLiteral("sensors")).last(), QStringLiteral("sensors.stop"));
    EXPECT_EQ(defaults->flushes, 1);
    // The live session ended as interrupted and the history was written.
    ASSERT_FALSE(delegate->store().events().isEmpty());
    // The microphone was still in use at the quit and no report ended it, so termination closes
    // the session itself and marks it interrupted.
    EXPECT_TRUE(delegate->store().events().first().interrupted);
    EXPECT_TRUE(QFile::exists(delegate->store().eventsPath()));
    // No appearance change reaches the icon any more.
    Theme::setAppearance(Appearance::light);
    nextTurn();
    EXPECT_EQ(sched.pendingCount(), after);
}

TEST_F(DelegateStatus, WithoutATrayEverythingElseRunsAndALaterTrayIsTakenUp) {
    trayPresent = false;
    build();
    EXPECT_EQ(log.of(QStringLiteral("sensors")), QStringList{QStringLiteral("sensors.start")});
    EXPECT_EQ(item->images, 0);
    EXPECT_FALSE(bool(item->onClick));
    // No status is recorded while there is no tray. Otherwise the first drawing on a later tray
    // could be skipped as unchanged.
    EXPECT_FALSE(delegate->lastStatus());
    report({key(Sensor::camera, "cam")});
    EXPECT_EQ(item->images, 0);
    // A second launch still reaches the main panel.
    delegate->applicationShouldHandleReopen();
    ASSERT_NE(delegate->mainPanel(), nullptr);
    EXPECT_TRUE(delegate->mainPanel()->isShown());

    item->appear();
    // The tray gets one image, made from the state at this moment: the camera reported while there
    // was no tray, not the waiting state from launch.
    EXPECT_EQ(item->images, 1);
    EXPECT_EQ(item->tooltip, QStringLiteral("Kestravine · Camera in use"));
    // Main is still open from the reopen request, so a left click has to close it. That shows the
    // click handler was connected when the tray appeared.
    item->click(StatusItemHost::Click::left);
    EXPECT_FALSE(delegate->mainPanel()->isShown());
}

TEST_F(DelegateStatus, AReopenRequestBeforeStartUpWaitsForIt) {
    build(false);
    delegate->applicationShouldHandleReopen();
    // The early request is only remembered; it must not make the model ahead of launch.
    EXPECT_EQ(modelPartsMade, 0);
    delegate->applicationDidFinishLaunching();
    nextTurn();
    ASSERT_NE(delegate->mainPanel(), nullptr);
    EXPECT_TRUE(delegate->mainPanel()->isShown());
    EXPECT_TRUE(bool(delegate->model().openMain)); // the slots were set before the panel was built
}

TEST_F(DelegateStatus, ModelSlotsReachTheShell) {
    build();
    SensorAlert alert;
    alert.id = QUuid::createUuid();
    alert.bundleID = QStringLiteral("com.example");
    delegate->model().onAlert(alert);
    EXPECT_EQ(delegate->alerts().items().size(), 1u);

    delegate->model().openMain();
    delegate->model().openHistory();
    // Opening History through the model closes the panel it was asked from. The inspector does the
    // same to settings below.
    EXPECT_FALSE(delegate->mainPanel()->isShown());
    ASSERT_NE(delegate->historyWindow(), nullptr);
    EXPECT_TRUE(delegate->historyWindow()->isVisible());
    delegate->model().openSettings();
    EXPECT_TRUE(delegate->settingsPanel()->isShown());
    delegate->model().openConnections();
    EXPECT_FALSE(delegate->settingsPanel()->isShown());
    EXPECT_NE(delegate->connectionsWindow(), nullptr);
    delegate->model().onAwayReport();
    EXPECT_TRUE(delegate->awayPanel()->isShown());
    delegate->model().closeAway();
    EXPECT_FALSE(delegate->awayPanel()->isShown());
}

} // namespace
