// The delegate's overlays: the pill and the alert panel built once, shown, fitted and hidden as the
// model, the setting and the queue change, and the frames they take on a display.
#include "ShellFixture.h"

#include "shell/AlertCard.h"
#include "shell/AlertStackView.h"
#include "shell/FloatingPillView.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"
#include "shell/OverlayPanel.h"
#include "shell/PillRow.h"

#include <QAbstractButton>
#include <QTest>

namespace kv::test {
namespace {

TEST(OverlayFrames, PillCentredInsideTheVisibleFrame) {
    const std::optional<ScreenInfo> display = ShellFixture::oneDisplay().main();
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(250, 44), display), QRect(631, 24, 250, 44));
    // A display to the right of another, with its top bar at the bottom.
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(262, 50), screenB()), QRect(1709, 0, 262, 50));
    // A dock on the left keeps 200 pixels: a wide pill moves right to clear it.
    const ScreenInfo docked{QRectF(0, 0, 1000, 800), QRectF(200, 0, 800, 800)};
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(700, 40), docked), QRect(200, 0, 700, 40));
    for (QSize nothing : {QSize(1, 40), QSize(40, 1), QSize(0, 0)}) EXPECT_EQ(OverlayPanel::pillFrame(nothing, display), std::nullopt);
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(250, 44), std::nullopt), std::nullopt);
}

TEST(OverlayFrames, TheMainDisplayElseTheFirstElseNone) {
    FakeScreens screens;
    EXPECT_EQ(OverlayPanel::screen(&screens), std::nullopt);
    EXPECT_EQ(OverlayPanel::screen(nullptr), std::nullopt);
    screens.screens = {screenA(), screenB()};
    EXPECT_EQ(OverlayPanel::screen(&screens), screenA());
    screens.mainScreen = screenB();
    EXPECT_EQ(OverlayPanel::screen(&screens), screenB());
}

class AppDelegateOverlaysTest : public ShellFixture {
protected:
    AppDelegateOverlaysTest() { build(); }
    AlertQueue& queue() { return delegate->alerts(); }
    SensorAlert shot() {
        SensorAlert a;
        a.id = QUuid::createUuid();
        a.date = clock.now();
        a.captureKind = CaptureFile::Kind::screenshot;
        return a;
    }
};

TEST_F(AppDelegateOverlaysTest, PillFollowsTheUsesAndTheSetting) {
    EXPECT_EQ(delegate->pill(), nullptr);
    report({key(Sensor::mic, "com.a")});
    ASSERT_NE(delegate->pill(), nullptr);
    OverlayPanel* pill = delegate->pill();
    EXPECT_FALSE(pill->isVisible()); // shown once laid out, on the next turn
    nextTurn();
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(delegate->pillHost()->rows().size(), 1u);
    const QSize size = delegate->pillHost()->size();
    EXPECT_EQ(size.width(), 262);
    EXPECT_EQ(pill->geometry(), QRect((1512 - 262) / 2, 24, 262, size.height()));
    // No compositor offscreen: opaque, shaped to the rows.
    EXPECT_FALSE(pill->translucent());
    EXPECT_FALSE(pill->mask().isEmpty());
    EXPECT_FALSE(pill->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(pill->mask().contains(QPoint(131, size.height() / 2)));

    // Off hides at once (the setting arrives on a later turn); on again shows while pill time is left.
    delegate->settings().setFloatingPill(false);
    nextTurn();
    EXPECT_FALSE(pill->isVisible());
    sched.advance(1.0);
    delegate->settings().setFloatingPill(true);
    nextTurn();
    nextTurn();
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(delegate->pill(), pill);

    // The pill time runs out: the model says so, the rows are read again and the pill goes.
    sched.advance(5.0);
    nextTurn();
    EXPECT_FALSE(pill->isVisible());
    EXPECT_TRUE(delegate->pillHost()->rows().empty());
}

TEST_F(AppDelegateOverlaysTest, ClosingARowHidesThePillOfThatUseOnly) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    nextTurn();
    FloatingPillView* view = delegate->pillHost();
    ASSERT_EQ(view->rows().size(), 2u);
    const int twoRows = delegate->pill()->height();
    QTest::mouseClick(view->rows()[0]->closeButton(), Qt::LeftButton);
    nextTurn();
    EXPECT_EQ(view->rows().size(), 1u);
    EXPECT_TRUE(delegate->pill()->isVisible());
    EXPECT_LT(delegate->pill()->height(), twoRows);
    QTest::mouseClick(view->rows()[0]->closeButton(), Qt::LeftButton);
    nextTurn();
    EXPECT_FALSE(delegate->pill()->isVisible());
}

TEST_F(AppDelegateOverlaysTest, AlertPanelShowsPlacedHidesAndIsReused) {
    queue().push(shot());
    OverlayPanel* panel = delegate->alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()); // placed first, then shown
    nextTurn();
    EXPECT_TRUE(panel->isVisible());
    const QSize size = delegate->alertHost()->size();
    EXPECT_EQ(size.width(), 362);
    EXPECT_EQ(panel->geometry(), QRect(1512 - 362, 24, 362, size.height()));

    // The last dismissal hides the same window; a new alert shows it again.
    queue().dismiss(queue().items()[0].id);
    EXPECT_FALSE(panel->isVisible());
    nextTurn();
    EXPECT_FALSE(panel->isVisible());
    queue().push(shot());
    nextTurn();
    EXPECT_EQ(delegate->alertPanel(), panel);
    EXPECT_TRUE(panel->isVisible());

    // A card that grows re-fits the panel; closing its actions restores it.
    SensorAlert app = shot();
    app.captureKind.reset();
    app.bundleID = app.appName = QStringLiteral("com.a");
    app.sensors = {Sensor::mic};
    queue().push(app);
    nextTurn();
    const int fitted = panel->height();
    AlertCard* card = delegate->alertHost()->card(app.id);
    ASSERT_NE(card, nullptr);
    card->setShowActions(true);
    nextTurn();
    EXPECT_GT(panel->height(), fitted);
    EXPECT_EQ(panel->height(), delegate->alertHost()->height());
    card->setShowActions(false);
    nextTurn();
    EXPECT_EQ(panel->height(), fitted);
}

TEST_F(AppDelegateOverlaysTest, AlertsMakeWayForTheTrayButtonAndAnOpenPanelAndComeBackUp) {
    // A narrow display where a panel hanging from the top centre meets the stack, and a tray button
    // inside the visible frame at the top right.
    screens.screens = {ScreenInfo{QRectF(0, 0, 700, 800), QRectF(0, 24, 700, 776), 0}};
    screens.mainScreen = screens.screens.front();
    item->place = QRect(660, 30, 24, 24);
    queue().push(shot());
    nextTurn();
    OverlayPanel* alerts = delegate->alertPanel();
    EXPECT_EQ(alerts->geometry().topLeft(), QPoint(700 - 362, 54));

    delegate->showMain();
    nextTurn();
    const QRect panel = delegate->mainPanel()->panel()->geometry();
    ASSERT_TRUE(panel.intersects(QRect(700 - 362, 54, 362, 1))) << "the panel would not meet the stack";
    EXPECT_FALSE(alerts->geometry().intersects(panel));
    EXPECT_EQ(alerts->geometry().top(), panel.bottom() + 1);
    EXPECT_TRUE(QRectF(alerts->geometry()).intersected(screens.screens.front().visibleFrame) == QRectF(alerts->geometry()));

    delegate->closePanels();
    nextTurn();
    EXPECT_EQ(alerts->geometry().topLeft(), QPoint(700 - 362, 54));
}

TEST_F(AppDelegateOverlaysTest, RaisedPillFirstBelowEachOpenPanelAndAgainWhenCovered) {
    report({key(Sensor::mic, "com.a")});
    queue().push(shot());
    nextTurn();
    nextTurn();
    ASSERT_TRUE(delegate->pill()->isVisible() && delegate->alertPanel()->isVisible());
    const std::string pill = std::to_string(delegate->pill()->winId());
    const std::string cards = std::to_string(delegate->alertPanel()->winId());
    const auto lastRestack = [this](std::size_t n) {
        const std::vector<std::string>& c = stacking.calls;
        return std::vector<std::string>(c.end() - std::ptrdiff_t(std::min(n, c.size())), c.end());
    };
    const std::vector<std::string> alone = {"raise " + pill, "raise " + cards, "keep " + pill + "," + cards + " over "};
    EXPECT_EQ(lastRestack(3), alone);

    // An open panel stays above both; the cards stay above the pill.
    delegate->showMain();
    nextTurn();
    const std::string panel = std::to_string(delegate->mainPanel()->panel()->winId());
    const std::vector<std::string> underPanel = {"raise " + pill, "raise " + cards, "below " + pill + " " + panel,
                                                 "below " + cards + " " + panel,
                                                 "keep " + pill + "," + cards + " over " + panel};
    EXPECT_EQ(lastRestack(5), underPanel);
    // Something covers them: the same again.
    stacking.calls.clear();
    ASSERT_TRUE(stacking.onCovered);
    stacking.onCovered();
    EXPECT_EQ(stacking.calls, underPanel);

    // The panel closes: the pill too goes back on top, not the cards alone.
    stacking.calls.clear();
    delegate->closePanels();
    nextTurn();
    EXPECT_EQ(lastRestack(3), alone);

    // With the pill hidden only the cards are kept.
    delegate->settings().setFloatingPill(false);
    nextTurn();
    stacking.calls.clear();
    stacking.onCovered();
    EXPECT_EQ(stacking.calls, (std::vector<std::string>{"raise " + cards, "keep " + cards + " over "}));
}

TEST_F(AppDelegateOverlaysTest, UnderACompositorTheShadowsShowButOnlyTheCardsTakeThePointer) {
    static FakeCompositor running; // outlives the delegate
    running.running = true;
    compositor = &running;
    build();
    queue().push(shot());
    nextTurn();
    OverlayPanel* panel = delegate->alertPanel();
    ASSERT_TRUE(panel->translucent());
    const AlertCard* card = delegate->alertHost()->cards().front();
    const QPoint inShadow(card->geometry().left() - 6, card->geometry().center().y());
    const QPoint onCard = card->geometry().center();
    EXPECT_TRUE(panel->mask().contains(inShadow));
    EXPECT_FALSE(delegate->alertHost()->inputRegion().contains(inShadow));
    EXPECT_TRUE(delegate->alertHost()->inputRegion().contains(onCard));
    // Without a compositor the window shows the cards alone: what it shows is what takes the pointer.
    running.running = false;
    queue().push(shot());
    nextTurn();
    EXPECT_FALSE(panel->translucent());
    EXPECT_EQ(panel->mask(), delegate->alertHost()->inputRegion());
}

TEST_F(AppDelegateOverlaysTest, WithoutADisplayTheFrameStays) {
    screens.screens.clear();
    screens.mainScreen.reset();
    queue().push(shot());
    nextTurn();
    EXPECT_TRUE(delegate->alertPanel()->isVisible());
    EXPECT_EQ(delegate->alertPanel()->size(), QSize(348, 200));
}

} // namespace
} // namespace kv::test
