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

TEST(OverlayFrames, PillCentredAndAlertsAtTheTopRightOfTheVisibleFrame) {
    const std::optional<ScreenInfo> display = ShellFixture::oneDisplay().main();
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(250, 44), display), QRect(631, 24, 250, 44));
    EXPECT_EQ(OverlayPanel::alertFrame(QSize(362, 140), display), QRect(1162, 24, 362, 140));
    // A display to the right of another, with its top bar at the bottom.
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(262, 50), screenB()), QRect(1709, 0, 262, 50));
    EXPECT_EQ(OverlayPanel::alertFrame(QSize(362, 140), screenB()), QRect(1890, 0, 362, 140));
    for (QSize nothing : {QSize(1, 40), QSize(40, 1), QSize(0, 0)}) {
        EXPECT_EQ(OverlayPanel::pillFrame(nothing, display), std::nullopt);
        EXPECT_EQ(OverlayPanel::alertFrame(nothing, display), std::nullopt);
    }
    EXPECT_EQ(OverlayPanel::pillFrame(QSize(250, 44), std::nullopt), std::nullopt);
    EXPECT_EQ(OverlayPanel::alertFrame(QSize(250, 44), std::nullopt), std::nullopt);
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
    EXPECT_EQ(panel->geometry(), QRect(1512 - 362 + 12, 24, 362, size.height()));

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
