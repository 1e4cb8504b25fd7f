/*
 * Checks the dock bar and its buttons, the animated mark and the blurred shape shadow. Colours,
 * sizes and the mark's sweep are mostly computed from plain values without showing a window, while
 * layout, hover and the mark's timer use real widgets. The timer test runs on a manual clock and
 * scheduler, so it can count pending ticks and read when the next is due.
 */
#include "kit/DockButtons.h"
#include "kit/KestravineMark.h"
#include "kit/Motion.h"
#include "kit/NotchDockBar.h"
#include "kit/PanelViewport.h"
#include "kit/ShapeShadow.h"
#include "kit/Theme.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

void hover(QWidget& w) {
    QEnterEvent enter(QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), w.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&w, &enter);
}

TEST(DockGlassBackground, DarkLayerFollowsClampedFrost) {
    // Alpha runs linearly from 0.36 to 0.72: a frost of 70 gives 0.36 + 0.36 × 0.7 = 0.612. Frost
    // outside 0 to 100 counts as the nearer bound.
    const struct {
        double frost;
        qreal alpha;
    } cases[] = {{0, 0.36}, {70, 0.612}, {100, 0.72}, {-10, 0.36}, {130, 0.72}};
    for (const auto& c : cases) {
        const QColor dark = DockGlassBackground{c.frost}.darkLayer();
        EXPECT_NEAR(dark.alphaF(), c.alpha, 0.003) << c.frost;
        // rgb() reports full alpha, so this compares the colour alone.
        EXPECT_EQ(dark.rgb(), qRgb(9, 9, 14));
    }
}

TEST(NotchDockBar, CapsuleSitsTwelveBelowTheTopOfASeventyFourBand) {
    NotchDockBar dock(70, 10, 14);
    auto* pill = new DockPillButton({"History", std::nullopt, std::nullopt}, {false, false});
    auto* compact = new DockPillButton({"", Glyph::setting, std::nullopt}, {true, false});
    dock.addWidget(pill);
    dock.addWidget(compact);
    dock.resize(dock.sizeHint());
    dock.show();
    // Lets the layout place the buttons before their positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dock.height(), 74);
    const QRectF capsule = dock.capsuleRect();
    EXPECT_EQ(capsule.top(), 12);
    EXPECT_EQ(capsule.height(), 38);
    // The band adds up as 12 above, 38 of capsule and 24 below, which is 74.
    EXPECT_EQ(74 - capsule.bottom(), 24);
    // Leading and trailing padding inside the capsule, 8 between the buttons, centred in the 38.
    EXPECT_EQ(pill->x() - capsule.left(), 10);
    EXPECT_EQ(capsule.right() - (compact->x() + compact->width()), 14);
    EXPECT_EQ(compact->x() - (pill->x() + pill->width()), 8);
    // The capsule's middle is at 31: a button 26 high sits at y = 18, and 18 + 13 = 31.
    EXPECT_EQ(pill->y() + pill->height() / 2, 12 + 38 / 2);
    EXPECT_EQ(compact->sizeHint().height(), 26);
    EXPECT_GE(compact->sizeHint().width(), 26);
}

TEST(DockPillButtonStyle, FillsByActivePressedAndHover) {
    const DockPillButtonStyle active{false, true}, plain{false, false};
    // Compares without alpha, because the states differ in opacity and keep the same base colour.
    EXPECT_EQ(active.fill(true, true).rgb(), Theme::brandPrimary().rgb());
    EXPECT_NEAR(active.fill(true, false).alphaF(), 0.8, 0.003);
    EXPECT_NEAR(active.fill(false, true).alphaF(), 0.92, 0.003);
    EXPECT_NEAR(active.fill(false, false).alphaF(), 1.0, 0.003);
    for (bool pressed : {false, true})
        for (bool hovered : {false, true}) EXPECT_EQ(plain.fill(pressed, hovered).rgb(), qRgb(255, 255, 255));
    EXPECT_NEAR(plain.fill(true, false).alphaF(), 0.2, 0.003);
    EXPECT_NEAR(plain.fill(false, true).alphaF(), 0.14, 0.003);
    EXPECT_NEAR(plain.fill(false, false).alphaF(), 0.08, 0.003);
    EXPECT_EQ(active.textColor(), Theme::actionInk());
    EXPECT_EQ(plain.textColor(), Theme::textPrimary());
    EXPECT_EQ((DockPillButtonStyle{true, false}.horizontalPadding()), 9);
    EXPECT_EQ(plain.horizontalPadding(), 11);
}

TEST(PanelActionStyle, ADisabledButtonNeverTakesTheHoverFill) {
    // An empty label still gets the minimum square of 28.
    EXPECT_EQ(PanelActionStyle::sizeFor({0, 0}), QSizeF(28, 28));
    EXPECT_EQ(PanelActionStyle::kCornerRadius, 7);
    EXPECT_EQ(PanelActionStyle::textColor(false), Theme::textDisabled());
    PanelActionButton enabled({"Quit", std::nullopt, std::nullopt});
    PanelActionButton disabled({"Quit", std::nullopt, std::nullopt});
    disabled.setEnabled(false);
    // The enabled twin shows that the synthetic enter event does set a hover; without it the
    // disabled button's result would prove little.
    hover(enabled);
    hover(disabled);
    EXPECT_TRUE(enabled.hovered());
    EXPECT_FALSE(disabled.hovered());
    DockPillButton pill({"", Glyph::moon, std::nullopt}, {true, false});
    hover(pill);
    EXPECT_TRUE(pill.hovered());
}

TEST(KestravineMark, SweepOverThePeriod) {
    // The rows fit an eased sweep: with p = t / 1.87 and e = p²(3 - 2p), the lit part runs from
    // 1.1e - 0.1 to 1.1e, cut to 0..1. For t = 1.683, p is 0.9 and e is 0.972, giving 0.9692 to
    // 1.0692, cut to 1. From 1.87 to the end of the 2.4 period there is no sweep, and negative
    // times fold into the same period.
    const struct {
        double t;
        std::optional<std::pair<qreal, qreal>> range;
    } cases[] = {
        {0, std::pair<qreal, qreal>{0, 0}},         // empty: nothing lit
        {0.935, std::pair<qreal, qreal>{0.45, 0.55}},
        {1.683, std::pair<qreal, qreal>{0.9692, 1}},
        {1.87, std::nullopt},
        {2.3, std::nullopt},
        {2.4 + 0.935, std::pair<qreal, qreal>{0.45, 0.55}}, // periodic
        {-2.4 + 0.935, std::pair<qreal, qreal>{0.45, 0.55}},
    };
    for (const auto& c : cases) {
        const auto r = markSweep(c.t);
        // Stops before the values are read if one side has a range and the other has none.
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.t;
        if (!r) continue;
        EXPECT_NEAR(r->first, c.range->first, 1e-4) << c.t;
        EXPECT_NEAR(r->second, c.range->second, 1e-4) << c.t;
    }
}

TEST(KestravineMark, TrimmedRouteKeepsTheRequestedShareOfItsLength) {
    const QPainterPath whole = trimmedPath(0, 1);
    const QPainterPath half = trimmedPath(0.25, 0.75);
    EXPECT_NEAR(half.length() / whole.length(), 0.5, 0.01);
    // Equal ends must give an empty path, the case the sweep produces at time 0.
    EXPECT_TRUE(trimmedPath(0.5, 0.5).isEmpty());
    EXPECT_NEAR(whole.pointAtPercent(0).x(), 80, 0.01); // the route starts at the right edge
    EXPECT_NEAR(whole.pointAtPercent(0).y(), 4.5, 0.01);
}

TEST(KestravineMark, TileRadiusAndStillDrawing) {
    // The corner of the tile is rounded away at radius 0.27 × size; the centre is the mark's fill.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    KestravineMark::paint(p, QRectF(0, 0, 64, 64), std::nullopt);
    p.end();
    // The radius is 0.27 × 64 = 17.28. The centre of pixel (1, 1) is about 22.3 from the centre of
    // that curve, so it lies outside the tile.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(image.pixel(32, 4)).rgb(), Theme::brandViolet().rgb());
    EXPECT_EQ(KestravineMark::kCornerScale, 0.27);
}

class MarkTimerTest : public ::testing::Test {
protected:
    // Points the process-wide animation ports at this fixture before a mark is created.
    MarkTimerTest() { setAnimationPorts(&clock, &scheduler); }
    ~MarkTimerTest() override {
        // Taken back while the clock and scheduler still exist, as the ports would otherwise
        // outlast them.
        setAnimationPorts(nullptr, nullptr);
        setReduceMotion(false);
    }
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
};

TEST_F(MarkTimerTest, TicksAtTwentyFourHertzOnlyWhileShownAndMotionIsAllowed) {
    PanelViewport viewport;
    // Declared after the viewport it points to, so it is destroyed first.
    KestravineMark mark(28, &viewport);
    mark.show();
    EXPECT_FALSE(mark.isAnimating()); // the panel is hidden
    viewport.setIsVisible(true);
    ASSERT_TRUE(mark.isAnimating());
    // A single tick is pending at a time, due one twenty-fourth of a second ahead.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(scheduler.nextDue(), seconds(1.0 / 24));
    setReduceMotion(true);
    EXPECT_FALSE(mark.isAnimating());
    EXPECT_TRUE(mark.isPaused());
    // The mark has to resume by itself on the change, with no new show().
    setReduceMotion(false);
    EXPECT_TRUE(mark.isAnimating());
    mark.hide();
    EXPECT_FALSE(mark.isAnimating());
    mark.show();
    viewport.setIsVisible(false);
    EXPECT_FALSE(mark.isAnimating());
    // Checks the scheduler too: a stopped mark must leave no tick behind to wake it later.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ShapeShadow, BlurSpreadsBeyondTheShapeAndFadesOut) {
    QPainterPath square;
    square.addRect(0, 0, 20, 20);
    const QImage img = ShapeShadow::blurred(square, QColor(0, 0, 0, 255), 5, 1);
    // The margin surrounds the shape, so the square's origin lies at (m, m) in the image.
    const int m = int(ShapeShadow::margin(5));
    EXPECT_EQ(img.size(), QSize(20 + 2 * m, 20 + 2 * m));
    EXPECT_GT(qAlpha(img.pixel(m + 10, m + 10)), 240);       // the middle stays solid
    EXPECT_GT(qAlpha(img.pixel(m - 2, m + 10)), 10);         // spills past the edge
    EXPECT_LT(qAlpha(img.pixel(m - 2, m + 10)), 128);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);                   // and dies out inside the margin
    // Copies of a QImage that share their data have the same key, and a fresh rendering would get
    // a new one, so equal keys prove that the stored image came back.
    EXPECT_EQ(ShapeShadow::blurred(square, QColor(0, 0, 0, 255), 5, 1).cacheKey(), img.cacheKey()); // cached
}

} // namespace
} // namespace kv
