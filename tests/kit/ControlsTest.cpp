/*
 * Drives the toggles, dropdown, segmented picker and slider with synthetic events and reads back
 * geometry, accessibility texts and pixels. The controls are bound to local variables, so a click
 * or drag shows up there at once, while the drawn state may still be moving. The fixture replaces
 * the process-wide animation clock and scheduler with manual ones, so an animation advances just
 * when a test advances the scheduler. The spring curve and the slider's mapping are checked as
 * plain arithmetic, without a widget.
 */
#include "kit/GlassDropdown.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "kit/Motion.h"
#include "kit/Spring.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "support/ManualClock.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Controls animate on a manual clock; Reduce Motion starts off.
class ControlsTest : public ::testing::Test {
protected:
    // The ports are process-wide and point at this fixture's members, which already exist when the
    // body runs. Controls are created later, in the test bodies, so they find the manual clock in
    // place.
    ControlsTest() {
        setAnimationPorts(&clock, &scheduler);
        setReduceMotion(false);
    }
    // Withdraws the pointers before the members they point to are destroyed, and clears Reduce
    // Motion so that a test which turned it on does not affect the next one.
    ~ControlsTest() override {
        setAnimationPorts(nullptr, nullptr);
        setReduceMotion(false);
    }
    // Two seconds are more than the picker's selection change needs to finish.
    void settle() { scheduler.advance(2.0); }

    // Must stay declared before the scheduler, which is constructed from it.
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
};

// Sends the enter event directly, without moving the real pointer, so hovered() can be checked
// right after the call.
void hover(QWidget& w, QPointF at) {
    QEnterEvent enter(at, w.mapToGlobal(at), w.mapToGlobal(at));
    QCoreApplication::sendEvent(&w, &enter);
}

// The marker text tells a widget without an accessible interface from one whose text is empty. The
// interface belongs to Qt's accessibility cache and must not be deleted here.
QString accessible(QWidget& w, QAccessible::Text t) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&w);
    return iface ? iface->text(t) : QStringLiteral("<none>");
}

// Renders over black, so a control drawn with less opacity reads as a darker pixel.
int brightness(QWidget& w, QPoint at) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return qGray(image.pixel(at));
}

TEST(Spring, RisesOvershootsWhenUnderdampedAndSettles) {
    // The second value is the damping: below 1 the spring overshoots. The usual formula
    // exp(-πd/√(1-d²)) gives about 0.02 for 0.78, so a peak near 1.02 lies between the two bounds.
    const Spring toggle{0.24, 0.78};
    EXPECT_EQ(toggle.value(0), 0);
    double peak = 0;
    for (double t = 0; t < 1; t += 0.001) peak = std::max(peak, toggle.value(t));
    EXPECT_GT(peak, 1.01);
    EXPECT_LT(peak, 1.05);
    EXPECT_FALSE(toggle.settled(0.1));
    EXPECT_TRUE(toggle.settled(1.0));
    EXPECT_NEAR(toggle.value(1.0), 1, 1e-3);
    const Spring critical{0.3, 1.0};
    // At damping 1 the curve may approach the target but not cross it, hence no tolerance.
    for (double t = 0; t < 2; t += 0.01) EXPECT_LE(critical.value(t), 1.0);
}

TEST_F(ControlsTest, ToggleMeasures) {
    bool on = false;
    VellinToggle toggle("Alerts", Binding<bool>::of(on), Theme::vellin());
    toggle.resize(toggle.sizeHint());
    const QRectF s = toggle.switchRect();
    EXPECT_EQ(s.size(), QSizeF(34, 20));
    // The knob's 14 is the track's 20 less an inset of 3 on both sides.
    EXPECT_EQ(toggle.knobRect(), QRectF(s.left() + 3, s.top() + 3, 14, 14));
    on = true;
    // The variable was changed behind the toggle's back, so it has to be told. The clock does not
    // move here, yet the knob is expected at its far end: sync() jumps and does not slide.
    toggle.sync();
    EXPECT_EQ(toggle.knobRect(), QRectF(s.right() - 3 - 14, s.top() + 3, 14, 14));
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndSlidesOnASpring) {
    bool on = false;
    ZfToggle toggle("Away mode", Binding<bool>::of(on), Theme::vellin());
    toggle.resize(toggle.sizeHint());
    EXPECT_EQ(accessible(toggle, QAccessible::Name), "Away mode");
    EXPECT_EQ(accessible(toggle, QAccessible::Value), "Off");
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.switchRect().center().toPoint());
    EXPECT_TRUE(on);
    EXPECT_EQ(accessible(toggle, QAccessible::Value), "On");
    ASSERT_TRUE(toggle.isAnimating());
    // The value has flipped but the clock has not moved, so the knob is still at its start.
    EXPECT_EQ(toggle.knobPosition(), 0);
    qreal peak = 0;
    while (toggle.isAnimating()) {
        // Each pass moves the clock by one frame; without that the loop would not end. The peak is
        // sampled per frame because the overshoot is gone once the spring settles.
        scheduler.advance(seconds(1.0 / 60));
        peak = std::max(peak, toggle.knobPosition());
    }
    EXPECT_GT(peak, 1.0); // the knob follows the overshoot...
    EXPECT_EQ(toggle.trackFill(peak, false), toggle.trackFill(1, false)); // ...the colours stop at "on"
    EXPECT_EQ(toggle.knobPosition(), 1);

    // With Reduce Motion the same click must put the knob at its end at once, with no animation to
    // wait for.
    setReduceMotion(true);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.switchRect().center().toPoint());
    EXPECT_FALSE(on);
    EXPECT_FALSE(toggle.isAnimating());
    EXPECT_EQ(toggle.knobPosition(), 0);
}

TEST_F(ControlsTest, OnlyTheCapsuleTakesClicksAndHover) {
    bool on = false;
    VellinToggle toggle("Alerts", Binding<bool>::of(on), Theme::vellin());
    toggle.resize(toggle.sizeHint());
    // The third point below is a corner case in the literal sense: (1, 1) lies 9 left of and 9
    // above the centre of the end's curve, about 12.7 away, while the radius is 10. It is inside
    // the rectangle but outside the capsule.
    const QRectF capsule = toggle.switchRect();
    // In the glow's margin around the capsule, and in the capsule's rounded corner outside its curve.
    for (const QPointF outside : {QPointF(capsule.left() - 5, capsule.center().y()),
                                  QPointF(capsule.center().x(), capsule.bottom() + 5), capsule.topLeft() + QPointF(1, 1)}) {
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, outside.toPoint());
        EXPECT_FALSE(on) << outside.x() << "," << outside.y();
        hover(toggle, outside);
        EXPECT_FALSE(toggle.hovered()) << outside.x() << "," << outside.y();
    }
    // At mid-height the curve reaches the rectangle's side, so a point 2 pixels in is 8 from the
    // centre and counts as inside.
    const QPointF edge(capsule.left() + 2, capsule.center().y());
    hover(toggle, edge);
    EXPECT_TRUE(toggle.hovered());
    // Built by hand with no button held. The pointer stays within the widget, so no leave event
    // comes and the toggle has to judge the hover from the position of the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(capsule.left() - 3, capsule.center().y()),
                     toggle.mapToGlobal(QPointF(capsule.left() - 3, capsule.center().y())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&toggle, &move);
    EXPECT_FALSE(toggle.hovered()); // left the capsule, still inside the widget
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, edge.toPoint());
    EXPECT_TRUE(on);
}

TEST_F(ControlsTest, ADisabledToggleIgnoresClicksAndHoverAndIsDimmed) {
    bool on = true;
    VellinToggle toggle("Alerts", Binding<bool>::of(on), Theme::vellin());
    toggle.resize(toggle.sizeHint());
    const QPoint knob = toggle.knobRect().center().toPoint();
    // Taken while enabled, as the reference for the dimmed reading at the end.
    const int bright = brightness(toggle, knob);
    hover(toggle, knob);
    EXPECT_TRUE(toggle.hovered());
    toggle.setEnabled(false);
    // Disabling must clear a hover that is already there, although no leave event was sent.
    EXPECT_FALSE(toggle.hovered());
    hover(toggle, knob);
    EXPECT_FALSE(toggle.hovered());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, knob);
    EXPECT_TRUE(on);
    // Over black, brightness scales with opacity: a pixel of 200 at half opacity would read 100.
    // The 12 is in grey levels out of 255.
    EXPECT_NEAR(brightness(toggle, knob), bright * VellinToggle::kDisabledOpacity, 12);
}

TEST_F(ControlsTest, ToggleColours) {
    bool on = false;
    VellinToggle toggle("Alerts", Binding<bool>::of(on), QColor(255, 0, 0));
    // Position runs from 0 for off to 1 for on. The tint shows just in the on state; off is white
    // at low alpha. The row at -0.1 is a spring swinging below zero, which must look the same as
    // 0.
    const struct {
        qreal position;
        bool hovered;
        QColor fill;
        qreal edge;
    } cases[] = {
        {1, true, QColor::fromRgbF(1, 0, 0, 0.96f), 0.28}, {1, false, QColor::fromRgbF(1, 0, 0, 0.88f), 0.28},
        {0, true, QColor::fromRgbF(1, 1, 1, 0.16f), 0.22}, {0, false, QColor::fromRgbF(1, 1, 1, 0.11f), 0.14},
        {-0.1, false, QColor::fromRgbF(1, 1, 1, 0.11f), 0.14},
    };
    for (const auto& c : cases) {
        const QColor fill = toggle.trackFill(c.position, c.hovered);
        EXPECT_NEAR(fill.redF(), c.fill.redF(), 0.01);
        EXPECT_NEAR(fill.greenF(), c.fill.greenF(), 0.01);
        EXPECT_NEAR(fill.alphaF(), c.fill.alphaF(), 0.01);
        // Hover strengthens the edge from 0.14 to 0.22 when off and leaves it at 0.28 when on.
        EXPECT_NEAR(VellinToggle::trackEdge(c.position, c.hovered).alphaF(), c.edge, 0.01);
    }
    EXPECT_NEAR(VellinToggle::knobOpacity(0), 0.82, 1e-9);
    // An overshoot to 1.03 must still give full opacity and not a value above 1.
    EXPECT_NEAR(VellinToggle::knobOpacity(1.03), 1.0, 1e-9);
}

enum class Sound { glass, ping, none };

TEST_F(ControlsTest, DropdownShowsTheFirstMatchAndMarksOnlyIt) {
    // Two options share the value 2, so that value alone cannot tell their rows apart; the first
    // one has to win.
    const std::vector<GlassDropdown<int>::Option> options{{1, "One"}, {2, "Two"}, {2, "Deux"}};
    // The value 7 matches no option: the label is empty, and -1 equals no row index, so no row may
    // be marked.
    const struct {
        int selection;
        QString label;
        int checked;
    } cases[] = {{1, "One", 0}, {2, "Two", 1}, {7, "", -1}};
    for (const auto& c : cases) {
        int selection = c.selection;
        GlassDropdown<int> dropdown("Sound", Binding<int>::of(selection), options);
        EXPECT_EQ(dropdown.currentLabel(), c.label);
        EXPECT_EQ(accessible(dropdown, QAccessible::Value), c.label);
        // The caller owns the menu that buildMenu() returns.
        std::unique_ptr<QMenu> menu(dropdown.buildMenu());
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 3);
        // The mark is the action's icon, so exactly the expected row may have one.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(!actions[i]->icon().isNull(), i == c.checked) << c.selection << " row " << i;
        // Choosing the duplicate row still writes its value 2, whatever the selection was before,
        // even the unmatched 7.
        actions[2]->trigger();
        EXPECT_EQ(selection, 2);
    }
    int selection = 1;
    GlassDropdown<int> dropdown("Sound", Binding<int>::of(selection), options);
    const qreal text = std::ceil(QFontMetricsF(Theme::labelStrong()).horizontalAdvance("One"));
    // The label gets 36 around it: a text 25 wide gives 61 by 27.
    EXPECT_EQ(dropdown.sizeHint(), QSizeF(12 + text + 24, 27).toSize());
    EXPECT_EQ(accessible(dropdown, QAccessible::Name), "Sound");
}

TEST_F(ControlsTest, DropdownWidthFollowsItsLabelWhateverChangesTheSelection) {
    int selection = 1;
    const std::vector<GlassDropdown<int>::Option> options{{1, "1 min"}, {2, "Don't show notifications"}};
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* dropdown = new GlassDropdown<int>("Muted app duration", Binding<int>::of(selection), options);
    layout->addWidget(dropdown);
    // Absorbs the spare width, so the dropdown is as wide as its size hint and a change of label
    // becomes visible in width().
    layout->addStretch(1);
    row.resize(600, 40);
    row.show();
    // Computes the expected width from the same text measure and rounds to the nearest pixel: 30.4
    // becomes 66.4 and then 66.
    const auto widthFor = [](const char* label) {
        return QSizeF(12 + TextLine{label, Theme::labelStrong(), {}}.width() + 24, 27).toSize().width();
    };
    QCoreApplication::processEvents();
    ASSERT_EQ(dropdown->width(), widthFor("1 min"));

    // Chosen from the menu.
    std::unique_ptr<QMenu> menu(dropdown->buildMenu());
    menu->actions()[1]->trigger();
    // The new size hint reaches the layout through a posted event, so the width is stale until
    // events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(dropdown->width(), widthFor("Don't show notifications"));

    // Changed elsewhere; the owner syncs the control.
    selection = 1;
    // A plain variable announces no change, so without this call the dropdown would keep its old
    // width.
    dropdown->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(dropdown->width(), widthFor("1 min"));
}

TEST_F(ControlsTest, SegmentedPickerIsAContainerOfSegmentButtons) {
    Sound sound = Sound::ping;
    GlassSegmentedPicker<Sound> picker("Sound", Binding<Sound>::of(sound),
                                       {{Sound::glass, "Glass"}, {Sound::ping, "Ping"}, {Sound::none, "None"}});
    picker.resize(picker.sizeHint());
    // Shown because the segments' accessible rectangles are compared in screen coordinates below.
    picker.show();
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Grouping);
    EXPECT_EQ(row->text(QAccessible::Name), "Sound");
    ASSERT_EQ(row->childCount(), 3);
    const char* labels[] = {"Glass", "Ping", "None"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = row->child(i);
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->role(), QAccessible::Button);
        EXPECT_EQ(segment->text(QAccessible::Name), labels[i]);
        EXPECT_EQ(segment->state().selected, i == 1) << labels[i];
        // Assistive tools walk the tree both ways, so child, parent and index have to agree.
        EXPECT_EQ(segment->parent(), row);
        EXPECT_EQ(row->indexOfChild(segment), i);
        EXPECT_TRUE(segment->rect().contains(picker.mapToGlobal(picker.segmentRects()[std::size_t(i)].center().toPoint())));
        // The accessible rectangle has whole pixels, rounded outward so that it covers the
        // fractional segment.
        EXPECT_EQ(segment->rect().size(), picker.segmentRects()[std::size_t(i)].toAlignedRect().size());
    }
    // Pressing a segment selects it as a click does.
    setReduceMotion(true);
    QAccessibleActionInterface* press = row->child(2)->actionInterface();
    ASSERT_TRUE(press);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sound, Sound::none);
    // The children are fetched again after the press, and the selected state must have moved from
    // the second to the third.
    EXPECT_TRUE(row->child(2)->state().selected);
    EXPECT_FALSE(row->child(1)->state().selected);
}

TEST_F(ControlsTest, SegmentedPickerSelectsBySegment) {
    Sound sound = Sound::glass;
    GlassSegmentedPicker<Sound> picker("Sound", Binding<Sound>::of(sound),
                                       {{Sound::glass, "Glass"}, {Sound::ping, "Ping"}, {Sound::none, "None"}});
    picker.resize(picker.sizeHint());
    const std::vector<QRectF> rects = picker.segmentRects();
    ASSERT_EQ(rects.size(), 3u);
    // An inset of 3 surrounds the segments: 3 + 22 + 3 gives the height of 28, and the last right
    // edge plus 3 the width.
    EXPECT_EQ(rects[0].topLeft(), QPointF(3, 3));
    for (const QRectF& r : rects) EXPECT_EQ(r.height(), 22);
    EXPECT_EQ(rects[1].left(), rects[0].right() + 2);
    EXPECT_EQ(picker.sizeHint().height(), 28);
    EXPECT_EQ(picker.sizeHint().width(), int(rects[2].right() + 3));

    QTest::mouseClick(&picker, Qt::LeftButton, {}, rects[1].center().toPoint());
    EXPECT_EQ(sound, Sound::ping);
    EXPECT_TRUE(picker.isAnimating());
    // The binding has switched at once, but the highlight cross-fades: right after the click the
    // old segment still has some weight and the new one not yet its full weight.
    EXPECT_LT(picker.selectedWeight(1), 1);
    EXPECT_GT(picker.selectedWeight(0), 0);
    settle();
    // Compared exactly, as the animation has to land on its end values and not just near them.
    EXPECT_EQ(picker.selectedWeight(1), 1);
    EXPECT_EQ(picker.selectedWeight(0), 0);
    EXPECT_EQ(accessible(picker, QAccessible::Value), "Ping");

    setReduceMotion(true);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(sound, Sound::none);
    EXPECT_FALSE(picker.isAnimating());
    EXPECT_EQ(picker.selectedWeight(2), 1);
}

TEST(GlassSlider, ValueTextRoundsHalfAwayFromZero) {
    // 70.5 is the telling row: rounding halves to the even number would give 70.
    const struct {
        double value;
        const char* text;
    } cases[] = {{70, "70%"}, {70.5, "71%"}, {70.49, "70%"}, {0, "0%"}, {100, "100%"}, {99.5, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(GlassSlider::valueText(c.value), c.text);
}

TEST(GlassSlider, PositionAndValueMapping) {
    // A 216-wide track with the 16-pixel dragging knob: usable width 200.
    const struct {
        qreal x;
        double value;
    } cases[] = {{8, 0}, {108, 50}, {208, 100}, {-50, 0}, {500, 100}, {58, 25}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(GlassSlider::valueAt(c.x, 216, 16, 0, 100), c.value) << c.x;
    EXPECT_DOUBLE_EQ(GlassSlider::valueAt(1e6, 216, 16, 0.1, 0.7), 0.7); // exactly the bound
    EXPECT_DOUBLE_EQ(GlassSlider::valueAt(-1e6, 216, 16, 0.1, 0.7), 0.1);
    EXPECT_EQ(GlassSlider::fraction(70, 0, 100), 0.7);
    EXPECT_EQ(GlassSlider::fraction(150, 0, 100), 1);
    // With equal bounds the plain formula would divide zero by zero.
    EXPECT_EQ(GlassSlider::fraction(5, 5, 5), 0); // empty range: the leading end
    // Comparisons with NaN are false, so a plain clamp would let it through.
    EXPECT_EQ(GlassSlider::fraction(std::nan(""), 0, 100), 0);
}

TEST_F(ControlsTest, SliderDragsFromATapAndHoversOnlyOverTheTrack) {
    double value = 70;
    GlassSlider slider("Frost", Binding<double>::of(value), 0, 100);
    slider.resize(240, slider.sizeHint().height());
    EXPECT_EQ(accessible(slider, QAccessible::Value), "70 percent");
    const QRectF track = slider.trackRect();
    EXPECT_EQ(track.height(), 20);
    // The knob is 14 at rest, 15 under the pointer and 16 while dragged.
    EXPECT_EQ(slider.knobRect().width(), 14);

    hover(slider, QPointF(5, 2)); // the header
    EXPECT_FALSE(slider.hovered());
    hover(slider, track.center());
    EXPECT_TRUE(slider.hovered());
    EXPECT_EQ(slider.knobDiameter(), 15);

    // The press alone must already set the value, before any move; x = 8 is where the centre of
    // the 16-pixel knob sits at the minimum.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(8, int(track.center().y())));
    EXPECT_TRUE(slider.dragging());
    EXPECT_EQ(slider.knobDiameter(), 16);
    EXPECT_DOUBLE_EQ(value, 0);
    QTest::mouseMove(&slider, QPoint(1000, int(track.center().y())));
    // A move event that states the left button as held, which is what makes it a drag. Its x of
    // 1000 is far beyond the 240-wide widget, so the value stops at 100.
    QMouseEvent move(QEvent::MouseMove, QPointF(1000, track.center().y()), slider.mapToGlobal(QPointF(1000, 0)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&slider, &move);
    EXPECT_DOUBLE_EQ(value, 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(1000, int(track.center().y())));
    EXPECT_FALSE(slider.dragging());

    // Set without sync(): the accessible value is read from the binding when it is asked for.
    value = 70.5;
    EXPECT_EQ(accessible(slider, QAccessible::Value), "71 percent");
    double fixed = 5;
    GlassSlider empty("Empty", Binding<double>::of(fixed), 5, 5);
    empty.resize(240, empty.sizeHint().height());
    EXPECT_EQ(empty.knobRect().left(), 0);
}

} // namespace
} // namespace kv
