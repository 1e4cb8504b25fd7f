/*
 * Drives a GlassPanelController through showing, sliding, resizing, re-shaping and closing. The
 * clock, scheduler, screens and compositor are all fakes, so time moves only when a test advances
 * it and a slide can be checked tick by tick. Size changes start at the content's hint or the
 * viewport's report and reach the frame through posted events, so tests drain the queue before
 * looking at the result. The placement callback supplies the panel's point, and the number of
 * calls to it shows whether the controller tried to place itself.
 */
#include "kit/GlassPanelController.h"

#include "kit/GlassPanel.h"
#include "kit/GlassSurface.h"
#include "kit/Motion.h"
#include "kit/PanelViewport.h"
#include "support/FakeScreens.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Content whose preferred size the test sets; it paints a bar in the dock band when asked.
class FakeContent : public QWidget {
public:
    QSize hint{400, 700};
    bool paintsBand = false;
    // updateGeometry announces the new hint to the layout system, and the panel follows once
    // posted events are delivered. Tests that write hint directly do so before show, where no
    // announcement is needed.
    void setHint(QSize s) {
        hint = s;
        updateGeometry();
    }
    QSize sizeHint() const override { return hint; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paintsBand) return;
        // In content 400 high the bar covers x 100 to 219 and y 350 to 387, below the glass, which
        // ends 74 above the bottom at 326.
        QPainter(this).fillRect(QRect(100, height() - 50, 120, 38), Qt::white);
    }
};

// Delivers posted events without running the event loop, so real timers and window system events
// stay out of the way. It repeats so that work posted in response to a delivered event is handled
// too.
void drainQueue() {
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
}

// Reduce motion is a global setting that outlives a test, so the fixture clears it at both ends.
// The controllers receive pointers to the fakes, which as fixture members outlive any controller
// local to a test body.
class GlassPanelControllerTest : public ::testing::Test {
protected:
    GlassPanelControllerTest() {
        screens.screens = {test::screenA(), test::screenB()};
        screens.mainScreen = test::screenA();
        setReduceMotion(false);
    }
    ~GlassPanelControllerTest() override { setReduceMotion(false); }

    // Each call makes new content and repoints the content member, so after a second call the
    // member no longer refers to the first controller's content. The placement ignores the size it
    // is given, and answers with whatever place holds at that moment.
    std::unique_ptr<GlassPanelController> make() {
        content = new FakeContent;
        auto c = std::make_unique<GlassPanelController>(content, GlassPanelPorts{&clock, &scheduler, &screens, &compositor});
        c->placement = [this](QSizeF size) -> std::optional<QPointF> {
            ++placements;
            return place;
        };
        return c;
    }

    test::ManualClock clock;
    // Built from clock, so clock has to be declared before it.
    test::ManualScheduler scheduler{clock};
    test::FakeScreens screens;
    test::FakeCompositor compositor;
    FakeContent* content = nullptr;
    // The default point lies on the second screen, so showing there swaps the main screen's limits
    // for different ones.
    std::optional<QPointF> place = QPointF(1600, 0);
    int placements = 0;
};

TEST_F(GlassPanelControllerTest, StartsHiddenWithTheMainScreensLimitsOrTheDefaults) {
    auto c = make();
    EXPECT_FALSE(c->isShown());
    EXPECT_EQ(c->frost(), 70);
    EXPECT_TRUE(c->targetFrame().isNull());
    EXPECT_EQ(c->lastMeasured(), QSizeF(0, 0));
    EXPECT_EQ(c->panel()->level(), GlassPanel::kPopUpLevel);
    EXPECT_TRUE(c->panel()->notchAttached());
    EXPECT_TRUE(c->panel()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(c->viewport()->maxHeight(), 890);
    EXPECT_EQ(c->viewport()->maxWidth(), 1424);
    EXPECT_EQ(c->viewport()->topInset(), 27);
    EXPECT_FALSE(c->viewport()->isVisible());

    // The limits are read during construction, so a new controller is needed to see the defaults.
    screens.screens.clear();
    screens.mainScreen.reset();
    auto bare = make();
    EXPECT_EQ(bare->viewport()->maxHeight(), 520);
    EXPECT_EQ(bare->viewport()->maxWidth(), 748);
    EXPECT_EQ(bare->viewport()->topInset(), 0);
}

TEST_F(GlassPanelControllerTest, ShowPlacesOnTheProbesScreenAndShortensToFit) {
    auto c = make();
    c->show();
    EXPECT_TRUE(c->isShown());
    EXPECT_TRUE(c->viewport()->isVisible());
    EXPECT_TRUE(c->panel()->isVisible());
    EXPECT_EQ(c->lastMeasured(), QSizeF(400, 700));
    // Only the frame is shortened, from 700 to 552; lastMeasured keeps the full height the content
    // asked for.
    EXPECT_EQ(c->targetFrame(), QRectF(1600, 0, 400, 552));
    EXPECT_EQ(c->panel()->geometry(), QRect(1600, 0, 400, 552));
    EXPECT_EQ(c->viewport()->maxHeight(), 550);
    EXPECT_EQ(c->viewport()->maxWidth(), 784);
    EXPECT_EQ(c->viewport()->topInset(), 10);

    content->setHint(QSize(1000, 300));
    drainQueue();
    // Width is handled by moving, not cutting: 1000 wide at x 1600 would end at 2600, so the frame
    // shifts left to 1448 and ends at 2448.
    EXPECT_EQ(c->targetFrame(), QRectF(1448, 0, 1000, 300));

    // No screens: the point is used as given, nothing is clamped and the limits stay.
    screens.screens.clear();
    screens.mainScreen.reset();
    place = QPointF(5000, 40);
    c->updateFrame(false);
    EXPECT_EQ(c->targetFrame(), QRectF(5000, 40, 1000, 300));
    EXPECT_EQ(c->viewport()->maxHeight(), 550);
}

TEST_F(GlassPanelControllerTest, WithoutAPlacementOrAPointThePanelStays) {
    auto c = make();
    c->placement = nullptr;
    c->updateFrame(false);
    EXPECT_TRUE(c->targetFrame().isNull());
    c = make();
    place.reset();
    c->updateFrame(false);
    // The first controller had its placement removed, so this single call belongs to the second
    // one. With no point in answer, the controller does not ask again.
    EXPECT_EQ(placements, 1); // the probe only
    EXPECT_TRUE(c->targetFrame().isNull());
}

TEST_F(GlassPanelControllerTest, SlideEasesDownOverAQuarterSecondAtSixtyHertz) {
    auto c = make();
    c->show();
    ASSERT_TRUE(c->isSliding());
    const int h = 552;
    EXPECT_EQ(c->container()->y(), -h);
    EXPECT_EQ(c->containerOpacity(), 0);
    int ticks = 0;
    // The cap of 100 ticks makes a slide that never ends fail the count below instead of hanging
    // the test.
    while (c->isSliding() && ticks < 100) {
        scheduler.advance(seconds(1.0 / 60));
        ++ticks;
        // Expected cubic ease-out. At tick 1, t is about 0.076 and eased about 0.21, giving y near
        // -436 and opacity near 0.67; by tick 2 eased is about 0.39, and 3.2 times that already
        // caps the opacity at 1. The tolerance on y allows for rounding to whole pixels.
        const double t = std::min(1.0, ticks * (1.0 / 60) / 0.22);
        const double eased = 1 - std::pow(1 - t, 3);
        EXPECT_NEAR(c->container()->y(), -(1 - eased) * h, 0.51) << "tick " << ticks;
        EXPECT_NEAR(c->containerOpacity(), std::min(1.0, 3.2 * eased), 1e-3) << "tick " << ticks;
    }
    EXPECT_EQ(ticks, 14); // 13 ticks end before 0.22 s; the 14th lands past it
    EXPECT_EQ(c->container()->y(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Halfway through 0.22 s: 1 - 0.5 cubed is 0.875.
    EXPECT_DOUBLE_EQ(GlassPanelController::slideProgress(0.11), 0.875);
    EXPECT_DOUBLE_EQ(GlassPanelController::slideProgress(0.5), 1);
}

TEST_F(GlassPanelControllerTest, ShowingAShownPanelOrUnderReduceMotionDoesNotSlide) {
    auto c = make();
    c->show();
    scheduler.advance(0.5);
    c->show();
    EXPECT_FALSE(c->isSliding());
    EXPECT_EQ(c->container()->y(), 0);

    setReduceMotion(true);
    auto still = make();
    still->show();
    EXPECT_FALSE(still->isSliding());
    EXPECT_EQ(still->container()->y(), 0);
    EXPECT_EQ(still->containerOpacity(), 1);
    EXPECT_EQ(still->panel()->geometry(), QRect(1600, 0, 400, 552));
}

TEST_F(GlassPanelControllerTest, CloseStopsTheSlideAndHides) {
    auto c = make();
    c->close(); // hidden: nothing
    c->show();
    scheduler.advance(0.05);
    c->close();
    EXPECT_FALSE(c->isShown());
    EXPECT_FALSE(c->viewport()->isVisible());
    EXPECT_FALSE(c->panel()->isVisible());
    EXPECT_FALSE(c->isSliding());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Hidden: content changes and size reports do not move it.
    const QRectF frame = c->targetFrame();
    content->setHint(QSize(300, 200));
    // Both routes of a size change are tried while hidden, and the drain gives any queued step its
    // chance to move the frame.
    c->viewport()->onContentSizeChange(QSizeF(500, 500));
    drainQueue();
    EXPECT_EQ(c->targetFrame(), frame);
    c->show(); // shown again: slides again
    EXPECT_TRUE(c->isSliding());
}

TEST_F(GlassPanelControllerTest, SizeReportsAreRoundedUpQueuedAndIgnoredWhenTheyDoNotChangeTheSize) {
    auto c = make();
    c->show();
    scheduler.advance(0.5);
    drainQueue();
    ASSERT_EQ(c->lastMeasured(), QSizeF(400, 700));

    const struct {
        QSizeF report;
        QSizeF measured; // after the queued step
        QSizeF frame;    // shortened to the screen
    } cases[] = {
        {{399.6, 699.2}, {400, 700}, {400, 552}}, // rounds up to the size it has
        {{400.2, 700}, {401, 700}, {401, 552}},   // rounds up past it
        {{320, 240}, {320, 240}, {320, 240}},
    };
    // The cases run in order on one panel, each starting from the size the last one left. The
    // final 320 by 240 is what the ignored hints further down are checked against.
    for (const auto& k : cases) {
        const QRectF frame = c->targetFrame();
        c->viewport()->onContentSizeChange(k.report);
        EXPECT_EQ(c->targetFrame(), frame); // nothing runs inline
        drainQueue();
        EXPECT_EQ(c->lastMeasured(), k.measured);
        EXPECT_EQ(c->targetFrame().size(), k.frame);
    }
    // The observer ignores sizes of 1 or less on either side.
    content->setHint(QSize(1, 500));
    drainQueue();
    content->setHint(QSize(500, 0));
    drainQueue();
    EXPECT_EQ(c->targetFrame().size(), QSizeF(320, 240));
}

TEST_F(GlassPanelControllerTest, QueuedStepsAfterTheControllerIsGoneDoNothing) {
    auto c = make();
    c->show();
    QPointer<GlassPanel> panel = c->panel();
    c->viewport()->onContentSizeChange(QSizeF(640, 480));
    content->setHint(QSize(200, 200));
    const int before = placements;
    c.reset();
    EXPECT_TRUE(panel.isNull());
    // Two size changes were still queued when the controller went. A step that outlived it would
    // call the placement and raise the count.
    drainQueue();
    scheduler.advance(1.0);
    EXPECT_EQ(placements, before);
}

// With no point the frame stays null, so there is no height to slide over. The container must then
// rest at y 0 with full opacity, or the shown panel would stay invisible.
TEST_F(GlassPanelControllerTest, ANeverPlacedPanelShowsInPlaceInsteadOfSlidingAtNoSize) {
    place.reset();
    auto c = make();
    c->show();
    EXPECT_TRUE(c->isShown());
    EXPECT_FALSE(c->isSliding());
    EXPECT_EQ(c->container()->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(c->containerOpacity(), 1);
}

// The container sits at -(1 - progress) times the height, so 0.5 of 400 gives -200. The glass is
// 74 shorter than the panel: 400 leaves 326, and 74 leaves nothing, hence no mask.
TEST_F(GlassPanelControllerTest, LayoutFollowsSizeAndProgress) {
    auto c = make();
    c->layoutContent(QSizeF(300, 400), 0);
    EXPECT_EQ(c->container()->geometry(), QRect(0, -400, 300, 400));
    EXPECT_EQ(c->containerOpacity(), 0);
    c->layoutContent(QSizeF(300, 400), 0.5);
    EXPECT_EQ(c->container()->geometry(), QRect(0, -200, 300, 400));
    EXPECT_EQ(c->containerOpacity(), 1);
    EXPECT_EQ(c->surface()->geometry(), QRect(0, 0, 300, 326));
    EXPECT_EQ(c->hosting()->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(c->clipView()->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(c->lastMaskSize(), QSizeF(300, 326));

    // A rebuilt image would carry a new cache key, so an equal key proves the mask was reused.
    const qint64 mask = c->maskImage().cacheKey();
    c->layoutContent(QSizeF(300, 400), 1); // the same glass size: the mask is kept
    EXPECT_EQ(c->maskImage().cacheKey(), mask);
    c->layoutContent(QSizeF(300, 74), 1);
    EXPECT_EQ(c->surface()->height(), 0);
    EXPECT_EQ(c->lastMaskSize(), QSizeF(300, 0));
    EXPECT_TRUE(c->maskImage().isNull());
}

TEST_F(GlassPanelControllerTest, FrostIsClampedAndReachesTheGlass) {
    auto c = make();
    for (const auto& [given, kept] : {std::pair{-10.0, 0.0}, {130.0, 100.0}, {35.0, 35.0}}) {
        c->setFrost(given);
        // forFrost gives the same tint for -10 as for 0, so the tint alone would not show that the
        // stored value is clamped.
        EXPECT_EQ(c->frost(), kept);
        EXPECT_EQ(c->surface()->tint(), GlassTint::forFrost(kept));
    }
}

TEST_F(GlassPanelControllerTest, WithoutACompositorTheWindowIsCutToTheGlassAndTheBandsPaint) {
    compositor.running = false;
    auto c = make();
    content->paintsBand = true;
    content->hint = QSize(400, 400);
    // Without a slide the container is at y 0 at once, so the mask can be probed at plain content
    // coordinates.
    setReduceMotion(true);
    c->show();
    EXPECT_EQ(compositor.asked, 1);
    ASSERT_TRUE(c->isOpaque());
    EXPECT_TRUE(c->surface()->opaque());
    const QRegion mask = c->panel()->mask();
    EXPECT_TRUE(mask.contains(QPoint(200, 100)));   // glass
    EXPECT_FALSE(mask.contains(QPoint(1, 5)));     // outside the top-left flare
    EXPECT_FALSE(mask.contains(QPoint(12, 322)));  // outside the bottom-left corner
    EXPECT_TRUE(mask.contains(QPoint(150, 370)));  // the content's bar in the band
    EXPECT_FALSE(mask.contains(QPoint(50, 370)));  // bare band

    c->close();
    compositor.running = true;
    c->show();
    // The compositor is asked again at each show, so a panel can change between cut and
    // translucent while hidden.
    EXPECT_EQ(compositor.asked, 2);
    EXPECT_FALSE(c->isOpaque());
    EXPECT_TRUE(c->panel()->mask().isEmpty());
}

TEST_F(GlassPanelControllerTest, TheOpaqueShapeMovesWithTheSlide) {
    compositor.running = false;
    auto c = make();
    content->hint = QSize(400, 400);
    c->show();
    scheduler.advance(seconds(3.0 / 60));
    const int y = c->container()->y();
    // At y 0 the checks below would pass without the mask having moved. The glass ends at 326 in
    // the container, so 300 falls inside it and 336 in the unpainted band.
    ASSERT_LT(y, 0);
    EXPECT_TRUE(c->panel()->mask().contains(QPoint(200, 300 + y)));  // glass, moved up with the container
    EXPECT_FALSE(c->panel()->mask().contains(QPoint(200, 336 + y))); // the bare band below it
}

TEST_F(GlassPanelControllerTest, AGrowingPanelNeverPaintsItsContentSqueezedIntoTheOldWindow) {
    // Content laid out as the panels are: a body above a dock that must stay whole.
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    auto* body = new QWidget;
    body->setFixedSize(400, 200);
    auto* dock = new QWidget;
    dock->setFixedSize(200, 38);
    column->addWidget(body);
    column->addWidget(dock, 0, Qt::AlignHCenter);
    GlassPanelController c(root, GlassPanelPorts{&clock, &scheduler, &screens, &compositor});
    c.placement = [](QSizeF) { return std::optional<QPointF>(QPointF(100, 0)); };
    setReduceMotion(true);
    c.show();
    // Paint events arrive only once the window is really exposed, and the test depends on seeing
    // them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.panel()));
    drainQueue();
    // Body 200, dock 38 and bottom margin 24 make 262; with the body at 320 the sum becomes 382.
    ASSERT_EQ(c.panel()->height(), 262);

    // Every frame painted while the body grows shows the dock whole inside the window.
    struct PaintWatch : QObject {
        QWidget* dock;
        QWidget* window;
        int paints = 0, cut = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++paints;
                // Counts a paint as cut when the dock's bottom edge, in window coordinates, lies
                // below the window's current height.
                if (dock->mapTo(window, QPoint(0, dock->height())).y() > window->height()) ++cut;
            }
            return false;
        }
    } watch;
    // Both pointers are set before the filter is installed, because the first paint event
    // dereferences them.
    watch.dock = dock;
    watch.window = c.panel();
    c.surface()->installEventFilter(&watch);
    root->installEventFilter(&watch);
    body->setFixedSize(400, 320);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(c.panel()->height(), 382);
    // Without at least one paint, a cut count of zero would prove nothing.
    EXPECT_GT(watch.paints, 0);
    EXPECT_EQ(watch.cut, 0);
}

} // namespace
} // namespace kv
