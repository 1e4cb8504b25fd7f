// Renders the main panel's and the away summary's content offscreen into KV_SCREENS_DIR, over a real
// model and store, in their main states. Each is rendered under the light and the dark desktop
// appearance, which must give the same image.
#include "ScreenCanvas.h"
#include "shell/PanelViewRig.h"

#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/GlassSurface.h"
#include "kit/NotchShape.h"
#include "kit/Theme.h"
#include "support/FakeScreens.h"
#include "shell/AwaySummaryView.h"
#include "shell/FitOrScrollBody.h"
#include "shell/LiveActivitySection.h"
#include "shell/LiveRow.h"
#include "shell/MainPanelView.h"
#include "shell/SensorActivitySection.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

using test::PanelViewRig;
using M = UpdateManager;

// The view is shown and laid out once before its size hint is read, so the hint counts pending
// layout work. The second pass through the event loop delivers what the resize posts, and only
// then is anything painted. ScrollingBody also calls this from inside a scene, just to get a
// laid-out view.
QImage shoot(QWidget& view) {
    view.show();
    QCoreApplication::processEvents();
    view.resize(view.sizeHint());
    QCoreApplication::processEvents();
    QImage image = screens::canvas(view.size(), Theme::window());
    // DrawChildren without DrawWindowBackground leaves the canvas colour standing wherever the
    // view paints nothing itself.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The tests fill this by position: {748, 400, true} would be the width limit, the height limit and
// the unusable folder. A new field belongs at the end, or those calls change meaning.
struct Options {
    qreal maxWidth = 748;
    qreal maxHeight = 900;
    bool unusableFolder = false;
};

// Builds the scene under each appearance, renders it and saves the first image.
template <typename View>
void render(const QString& name, const std::function<void(PanelViewRig&, View&)>& scene, Options o = {}) {
    // Stays null until the first pass has run. The light image is thus kept and saved, and the
    // dark one is only compared with it.
    QImage first;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the rig and the view exist, so that colours read during construction and
        // colours read while painting both come from this appearance.
        Theme::setAppearance(appearance);
        // A fresh rig for each appearance: the scene runs twice and must reach the same state from
        // the same start, otherwise the comparison below would fail for reasons that have nothing
        // to do with colours.
        PanelViewRig rig(o.unusableFolder);
        rig.viewport.setMaxWidth(o.maxWidth);
        rig.viewport.setMaxHeight(o.maxHeight);
        // Built after the viewport limits are set, so the view finds the final limits from its
        // first layout on.
        auto view = std::make_unique<View>(rig.env());
        scene(rig, *view);
        const QImage image = shoot(*view);
        if (first.isNull()) {
            first = image;
            screens::save(image, name, view->size());
        } else {
            // The name goes into the message because one test renders several images through this
            // template.
            EXPECT_EQ(image, first) << name.toStdString() << ": the desktop appearance shows through";
        }
        // The view works on the rig's model, store and viewport, so it goes first. Events left
        // over from its destruction are then delivered while the rig is still alive.
        view.reset();
        QCoreApplication::processEvents();
    }
    // The appearance is global to the process, so it is put back for whichever test runs next.
    Theme::setAppearance(Appearance::light);
}

// Naming the view type here is what lets the tests pass plain lambdas: a template argument cannot
// be deduced from a lambda through std::function.
void renderMain(const QString& name, const std::function<void(PanelViewRig&, MainPanelView&)>& scene, Options o = {}) {
    render<MainPanelView>(name, scene, o);
}

void renderAway(const QString& name, const std::function<void(PanelViewRig&, AwaySummaryView&)>& scene, Options o = {}) {
    render<AwaySummaryView>(name, scene, o);
}

AppModel::Key key(Sensor s, const char* id) { return PanelViewRig::key(s, id); }

// A history with finished sessions, a screenshot and a live session.
void fullHistory(PanelViewRig& rig) {
    rig.store.insert(rig.event(4000, Sensor::location, std::nullopt, 30, "Maps"));
    rig.store.insert(rig.event(3000, Sensor::mic, std::nullopt, 754, "Talkie"));
    WatchEvent shot = rig.event(2000, std::nullopt, DeviceKind::screenshot, 0, "Screenshot");
    // Detail and first-time flag are not parameters of rig.event(), so they are set on the event
    // before it goes into the store.
    shot.detail = QStringLiteral("Screenshot 2026-06-16 at 09.12.04.png");
    rig.store.insert(shot);
    WatchEvent zoom = rig.event(1000, Sensor::camera, std::nullopt, 95, "Zoom");
    zoom.firstTime = true;
    rig.store.insert(zoom);
}

// Leaves five apps with six live uses, since zoom holds both camera and microphone. Zoom's uses
// start 3700 s before the others, so when the scene ends they are 3725 s old (1 h 2 min 5 s) and
// the rest 25 s. The very long identifier tries how a row copes with a name that does not fit.
void fiveApps(PanelViewRig& rig, MainPanelView& view) {
    // Carries the same identifier as the row whose quit button is clicked below, so that the app
    // in the row has a process to go with it.
    rig.processes.processes.push_back({4242, QStringLiteral("com.example.zoom"), {}, 1});
    rig.viewport.setIsVisible(true);
    rig.report({key(Sensor::camera, "com.example.zoom"), key(Sensor::mic, "com.example.zoom")});
    rig.sched.advance(3700.0);
    // Zoom's two keys are repeated next to the four new ones, so its uses carry on instead of
    // being missing from the second report.
    rig.report({key(Sensor::camera, "com.example.zoom"), key(Sensor::mic, "com.example.zoom"),
                key(Sensor::location, "System Services"), key(Sensor::screen, "com.example.recorder"),
                key(Sensor::mic, "com.example.talkie"),
                key(Sensor::location, "com.example.anapplicationwithaveryveryverylongname")});
    rig.sched.advance(25.0);
    // The click comes after the last advance, and the callers move the clock no further, so the
    // picture shows the row as it is right after the click.
    view.sensorActivity()->live()->row(QStringLiteral("com.example.zoom"))->quitButton()->click();
}

// One release for each update state below, so that the banners differ by state and not by version.
const M::Release kRelease{QStringLiteral("2.4.0"), 1};

// The first scene sends no report at all, the second an empty one. That is the difference between
// waiting and monitoring: an empty report still tells the model that the feed answers.
TEST(MainPanelScreens, FourStatusesWithoutLiveUse) {
    renderMain("main-status-waiting.png", [](PanelViewRig&, MainPanelView&) {});
    renderMain("main-status-monitoring.png", [](PanelViewRig& rig, MainPanelView&) { rig.report({}); });
    renderMain("main-status-reconnecting.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        // Comes after a report, so that a connection which had already delivered is the one lost.
        rig.doubles.feed->onDisconnect();
    });
    renderMain("main-status-limited.png", [](PanelViewRig& rig, MainPanelView&) { rig.reportUnreadable(); });
}

TEST(MainPanelScreens, LiveUses) {
    renderMain("main-live-one.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.viewport.setIsVisible(true);
        rig.report({key(Sensor::camera, "com.example.zoom")});
        // The single use is 75 s old in the picture, so its running time has passed the minute: 1
        // min 15 s.
        rig.sched.advance(75.0);
        fullHistory(rig);
    });
    renderMain("main-live-five.png", [](PanelViewRig& rig, MainPanelView& view) {
        fiveApps(rig, view);
        fullHistory(rig);
    });
}

// The main panel in its glass on a 1366 × 560 display, five live uses making the body scroll: the
// scroll bar's every painted pixel lies inside the glass's silhouette, at the top and at the end.
TEST(MainPanelScreens, AScrollingBodyKeepsItsBarOnTheGlass) {
    PanelViewRig rig;
    test::FakeScreens screens;
    screens.screens = {ScreenInfo{QRectF(0, 0, 1366, 560), QRectF(0, 0, 1366, 560), 0}};
    screens.mainScreen = screens.screens.front();
    test::FakeCompositor compositor;
    // Set before the panel is shown. The manual scheduler is not advanced after show(), so a slide
    // would have no time to run to its end.
    setReduceMotion(true);
    // The controller needs its content at construction, while the view needs the controller's
    // viewport. The empty host breaks that circle: it goes in first and receives the view through
    // its layout afterwards.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    GlassPanelController controller(host, GlassPanelPorts{&rig.clock, &rig.sched, &screens, &compositor});
    // Model, store and settings are the rig's, but the viewport is the controller's, so the view
    // follows the limits of the real panel and not those of the rig's own viewport.
    const PanelEnvironment env{*rig.model, rig.store, rig.settings, rig.model->login(), rig.model->updates(),
                               *controller.viewport()};
    auto* view = new MainPanelView(env, &rig.clock, &rig.sched);
    layout->addWidget(view);
    // Centres the panel along the top edge: a panel 748 wide would start at x = (1366 - 748) / 2 =
    // 309. It has to be in place before show().
    controller.placement = [](QSizeF size) { return std::optional<QPointF>(QPointF((1366 - size.width()) / 2, 0)); };
    fiveApps(rig, *view);
    fullHistory(rig);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel()));
    // Handling a layout change can post further work, so a single pass might leave the body at an
    // interim size.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();

    auto* body = view->findChild<FitOrScrollBody*>();
    ASSERT_TRUE(body);
    // A precondition of the test: without scrolling there would be no bar to hold against the
    // outline.
    ASSERT_TRUE(body->isScrolling());
    QScrollBar* bar = body->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The outline is built from the surface's size at (0, 0), while the bar's pixels are mapped
    // into the panel's coordinates below. The comparison therefore counts on the surface filling
    // the panel from its top left corner.
    const QPainterPath glass =
        notchPath(QRectF(QPointF(0, 0), QSizeF(controller.surface()->size())), GlassPanelController::kCornerRadius, true);
    // The two ends of the range are the critical places, as there the handle comes nearest to the
    // top and bottom of its track.
    for (const int value : {bar->minimum(), bar->maximum()}) {
        bar->setValue(value);
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency makes alpha the test for painted pixels: whatever is
        // still 0 afterwards was not touched by the bar.
        image.fill(Qt::transparent);
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int painted = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                ++painted;
                // Tests the middle of the pixel, not its corner: pixel (0, 0) is checked at (0.5,
                // 0.5). The image has no scale factor, so one pixel is one logical unit and needs
                // no conversion before mapTo().
                if (!glass.contains(QPointF(bar->mapTo(controller.panel(), QPoint(x, y))) + QPointF(0.5, 0.5))) ++outside;
            }
        // Keeps the next check from passing on an empty picture: a bar that painted nothing would
        // have nothing outside either.
        EXPECT_GT(painted, 0) << value;
        EXPECT_EQ(outside, 0) << "scrolled to " << value;
    }

    bar->setValue(bar->maximum());
    QImage shot = screens::canvas(controller.panel()->size());
    controller.panel()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    screens::save(shot, "main-scrolling-in-glass.png", controller.panel()->size());
    setReduceMotion(false);
}

TEST(MainPanelScreens, WideAndNarrow) {
    // One scene for both widths, so the images differ only by the limit. The 600 wide one shows
    // what gives way when the rows get narrower.
    auto scene = [](PanelViewRig& rig, MainPanelView&) {
        rig.viewport.setIsVisible(true);
        rig.report({key(Sensor::mic, "com.example.talkie")});
        rig.sched.advance(12.0);
        fullHistory(rig);
    };
    renderMain("main-width-748.png", scene, {748, 900});
    renderMain("main-width-600.png", scene, {600, 900});
}

// Each scene sends an empty report first, which takes the status out of waiting and leaves the
// banner as the only thing that varies.
TEST(MainPanelScreens, Banners) {
    renderMain("main-banner-available.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        rig.updates().setState(M::Available{kRelease});
    });
    renderMain("main-banner-downloading.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        rig.updates().setState(M::Downloading{kRelease, 0.375});
    });
    renderMain("main-banner-installing.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        rig.updates().setState(M::Installing{kRelease});
    });
    renderMain("main-banner-narrow.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        rig.updates().setState(M::Available{kRelease});
    }, {600, 900});
}

// The third option makes the rig's folder unusable, and the scene adds an available update, so two
// notices compete for the same space. No report is sent, so the status is still the one before any
// data.
TEST(MainPanelScreens, BothNotices) {
    renderMain("main-notices.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.updates().setState(M::Available{kRelease});
    }, {748, 900, true});
}

TEST(MainPanelScreens, ScrollingBody) {
    renderMain("main-scrolling.png", [](PanelViewRig& rig, MainPanelView& view) {
        fiveApps(rig, view);
        fullHistory(rig);
        // Checked inside the scene, before shoot() shows the view, so the body must already have
        // decided to scroll from its content and the 400 height limit.
        EXPECT_TRUE(view.body()->isScrolling());
    }, {748, 400});
    renderMain("main-scrolled.png", [](PanelViewRig& rig, MainPanelView& view) {
        fiveApps(rig, view);
        fullHistory(rig);
        shoot(view); // lays the scroll area out
        // A scroll bar clamps its value to the current range, so 120 would be lost if it were set
        // before the layout had given the bar a range.
        view.body()->scrollArea()->verticalScrollBar()->setValue(120);
    }, {600, 400});
}

TEST(MainPanelScreens, RecentListEmptyAndFull) {
    renderMain("main-recent-empty.png", [](PanelViewRig& rig, MainPanelView&) { rig.report({}); });
    renderMain("main-recent-full.png", [](PanelViewRig& rig, MainPanelView&) {
        rig.report({});
        fullHistory(rig);
    });
}

TEST(MainPanelScreens, AwaySummary) {
    renderAway("away-full.png", [](PanelViewRig& rig, AwaySummaryView&) {
        QList<WatchEvent> events;
        // Paired by index with the kinds below. Both arrays and the loop bound of 7 must change
        // together.
        const char* devices[] = {"Lid opened", "Keyboard activity", "Pointer activity", "External power connected",
                                 "Lid closed", "USB drive connected", "Keyboard activity"};
        const DeviceKind kinds[] = {DeviceKind::lid, DeviceKind::keyboard, DeviceKind::pointer, DeviceKind::powerIn,
                                    DeviceKind::lid, DeviceKind::usb, DeviceKind::keyboard};
        for (int i = 0; i < 7; ++i) events << rig.event(1, std::nullopt, kinds[i], 0, QString::fromUtf8(devices[i]));
        events << rig.event(1, Sensor::mic, std::nullopt, 40, "Talkie") << rig.event(1, Sensor::camera, std::nullopt, 5, "Zoom");
        WatchEvent shot = rig.event(1, std::nullopt, DeviceKind::screenshot, 0, "Screenshot");
        shot.detail = QStringLiteral("Screenshot 2026-06-16 at 09.12.04.png");
        events << shot << rig.event(1, Sensor::location, std::nullopt, 3, "Maps")
               << rig.event(1, Sensor::screen, std::nullopt, 3, "Recorder");
        // Twelve events in all: seven from devices, four sensor uses and one screenshot. The
        // period is 4 × 3600 + 320 = 14720 s, that is 4 h 5 min 20 s, so hours, minutes and
        // seconds are all nonzero.
        rig.awayPeriod(4 * 3600 + 320, events);
    });
    renderAway("away-one.png", [](PanelViewRig& rig, AwaySummaryView&) {
        rig.awayPeriod(300, {rig.event(1, std::nullopt, DeviceKind::lid, 0, "Lid opened")});
    });
    renderAway("away-none.png", [](PanelViewRig& rig, AwaySummaryView&) { rig.awayPeriod(90, {}); });
    // Twelve events again, but under a height limit of 420, which is what makes the summary
    // scroll. The width limit is raised to 1000.
    renderAway("away-scrolling.png", [](PanelViewRig& rig, AwaySummaryView&) {
        QList<WatchEvent> events;
        for (int i = 0; i < 7; ++i) events << rig.event(1, std::nullopt, DeviceKind::keyboard, 0, "Keyboard activity");
        for (int i = 0; i < 5; ++i) events << rig.event(1, Sensor::mic, std::nullopt, 40, "Talkie");
        rig.awayPeriod(600, events);
    }, {1000, 420});
}

} // namespace
} // namespace kv
