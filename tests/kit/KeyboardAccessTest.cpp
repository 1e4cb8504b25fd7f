// The glass controls from the keyboard and for assistive technology: the focus ring shows only for
// focus the keyboard brought, each control answers its keys, and each reports its state.
#include "kit/DockButtons.h"
#include "kit/FocusRing.h"
#include "kit/GlassDropdown.h"
#include "kit/GlassMenu.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "kit/Motion.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "support/FocusRingPixels.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kv {
namespace {

int ringPixels(QWidget& w) { return test::focusRingPixels(w); }

void pressTab(QWidget& host) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &host;
    QTest::keyClick(target, Qt::Key_Tab);
}

// One window holding one of each control that takes the focus, in the order Tab visits them.
class KeyboardAccessTest : public ::testing::Test {
protected:
    KeyboardAccessTest() {
        setReduceMotion(true);
        auto* row = new QHBoxLayout(&host);
        toggle = new ZfToggle("Away mode", Binding<bool>::of(on), Theme::vellin());
        slider = new GlassSlider("Frost", Binding<double>::of(level), 0, 100);
        picker = new GlassSegmentedPicker<int>("Sound", Binding<int>::of(segment), {{0, "Glass"}, {1, "Ping"}, {2, "None"}});
        dropdown = new GlassDropdown<int>("Duration", Binding<int>::of(choice), {{1, "One"}, {2, "Two"}, {3, "Three"}});
        button = new ZfButton(ZfButtonLabel{"Export", std::nullopt, std::nullopt}, ZfButtonStyle{ButtonTone::primary, false});
        action = new PanelActionButton(ZfButtonLabel{"History", std::nullopt, std::nullopt});
        for (QWidget* w : controls()) row->addWidget(w);
        host.resize(900, 80);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    ~KeyboardAccessTest() override { setReduceMotion(false); }

    std::vector<QWidget*> controls() const { return {toggle, slider, picker, dropdown, button, action}; }

    bool on = true;
    double level = 40;
    int segment = 1;
    int choice = 1;
    QWidget host;
    VellinToggle* toggle;
    GlassSlider* slider;
    GlassSegmentedPicker<int>* picker;
    GlassDropdown<int>* dropdown;
    ZfButton* button;
    PanelActionButton* action;
};

TEST_F(KeyboardAccessTest, TabShowsTheRingOnEachControlInTurnAndAClickShowsNone) {
    // The window's activation puts the focus on the first control: no keyboard brought it, no ring.
    ASSERT_TRUE(toggle->hasFocus());
    EXPECT_FALSE(FocusRing::shows(toggle));
    for (QWidget* w : controls()) ASSERT_EQ(ringPixels(*w), 0) << w->metaObject()->className();
    // Tab visits the others in turn and comes back round to the first.
    std::vector<QWidget*> all = controls();
    std::rotate(all.begin(), all.begin() + 1, all.end());
    QWidget* previous = toggle;
    for (std::size_t i = 0; i < all.size(); ++i) {
        pressTab(host);
        QWidget* w = all[i];
        ASSERT_TRUE(w->hasFocus()) << "Tab " << i + 1 << " reached "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_TRUE(FocusRing::shows(w)) << w->metaObject()->className();
        EXPECT_GT(ringPixels(*w), 20) << w->metaObject()->className();
        EXPECT_EQ(ringPixels(*previous), 0) << "the ring left " << previous->metaObject()->className();
        previous = w;
    }
    // Back-tab brings it back too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(action->hasFocus());
    EXPECT_TRUE(FocusRing::shows(action));

    // A click focuses without a ring, also on a control that showed one before.
    for (QWidget* w : {static_cast<QWidget*>(toggle), static_cast<QWidget*>(button), static_cast<QWidget*>(slider)}) {
        const QPoint at = w == toggle ? toggle->switchRect().center().toPoint()
                          : w == slider ? slider->knobRect().center().toPoint()
                                        : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        ASSERT_TRUE(w->hasFocus()) << w->metaObject()->className();
        EXPECT_FALSE(FocusRing::shows(w)) << w->metaObject()->className();
        EXPECT_EQ(ringPixels(*w), 0) << w->metaObject()->className();
    }
}

TEST_F(KeyboardAccessTest, TheToggleReportsItsCheckedStateAndSpaceFlipsIt) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Away mode");
    EXPECT_TRUE(a->state().checkable);
    EXPECT_TRUE(a->state().checked);
    EXPECT_TRUE(a->state().focusable);

    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(on);
    EXPECT_FALSE(a->state().checked);
    EXPECT_EQ(a->text(QAccessible::Value), "Off");

    ASSERT_TRUE(a->actionInterface());
    EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(on);
    EXPECT_TRUE(a->state().checked);

    toggle->setEnabled(false);
    QTest::keyClick(toggle, Qt::Key_Space);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(on) << "a disabled toggle ignores keys and actions";
}

TEST_F(KeyboardAccessTest, TheSliderReportsValueRangeAndStepAndMovesWithTheKeys) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toDouble(), 40);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 1);
    EXPECT_EQ(a->text(QAccessible::Value), "40 percent");

    slider->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        double expected;
    } keys[] = {{Qt::Key_Right, 41}, {Qt::Key_Up, 42},  {Qt::Key_Left, 41}, {Qt::Key_Down, 40}, {Qt::Key_PageUp, 50},
                {Qt::Key_PageDown, 40}, {Qt::Key_End, 100}, {Qt::Key_Right, 100}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0}};
    for (const auto& k : keys) {
        QTest::keyClick(slider, k.key);
        EXPECT_DOUBLE_EQ(level, k.expected) << QKeySequence(k.key).toString().toStdString();
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), k.expected);
    }
    value->setCurrentValue(150.0);
    EXPECT_EQ(level, 100) << "a value beyond the range is clamped";
    value->setCurrentValue(-3.0);
    EXPECT_EQ(level, 0);
    value->setCurrentValue(70.5);
    EXPECT_EQ(a->text(QAccessible::Value), "71 percent");
}

TEST_F(KeyboardAccessTest, ThePickerMovesWithTheArrowsAndStopsAtTheEnds) {
    picker->setFocus(Qt::TabFocusReason);
    const int ringAround = ringPixels(*picker);
    EXPECT_GT(ringAround, 20);
    // Keys that select nothing leave the selection where it is.
    const struct {
        Qt::Key key;
        int expected;
    } keys[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_Up, 0}, {Qt::Key_Left, 0},
                {Qt::Key_Down, 1}, {Qt::Key_End, 1},   {Qt::Key_Home, 1}, {Qt::Key_Space, 1}, {Qt::Key_Return, 1}};
    for (const auto& k : keys) {
        QTest::keyClick(picker, k.key);
        EXPECT_EQ(segment, k.expected) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(picker->ringedIndex(), -1);
    }
    // The ring stays around the whole row.
    EXPECT_EQ(ringPixels(*picker), ringAround);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->child(1)->state().selected);
    EXPECT_EQ(row->focusChild(), row);
}

namespace {

// The ring's pixels in `picker` around segment `i`, and elsewhere.
std::pair<int, int> ringAroundSegment(GlassSegmentedPickerBase& picker, int i) {
    const QImage image = picker.grab().toImage();
    const QRect around = picker.segmentRects()[std::size_t(i)].toAlignedRect().adjusted(-4, -4, 4, 4);
    QImage outside = image.copy();
    QImage inside = image.copy(around);
    QPainter p(&outside);
    p.fillRect(around, Qt::black);
    p.end();
    return {test::focusRingPixels(inside), test::focusRingPixels(outside)};
}

} // namespace

// While no segment is selected no key alone selects one: the arrows, Home and End move the ring from
// segment to segment, and Space or Return selects the ringed one. For assistive technology the ringed
// segment holds the focus.
TEST_F(KeyboardAccessTest, WithNothingSelectedTheKeysMoveTheRingAndSpaceOrReturnSelects) {
    segment = -1;
    picker->sync();
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(row);
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    const int ringAround = ringPixels(*picker);
    EXPECT_GT(ringAround, 20) << "the whole row is ringed before a key";
    const struct {
        Qt::Key key;
        int ringed;
    } keys[] = {{Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 2}, {Qt::Key_Home, 0},
                {Qt::Key_Up, 0},    {Qt::Key_End, 2},   {Qt::Key_Left, 1}};
    for (const auto& k : keys) {
        const std::string name = QKeySequence(k.key).toString().toStdString();
        QTest::keyClick(picker, k.key);
        EXPECT_EQ(segment, -1) << name;
        ASSERT_EQ(picker->ringedIndex(), k.ringed) << name;
        const auto [inside, outside] = ringAroundSegment(*picker, k.ringed);
        EXPECT_GT(inside, 20) << name << ": the ring is around the segment";
        EXPECT_EQ(outside, 0) << name << ": and nowhere else";
        EXPECT_EQ(row->focusChild(), row->child(k.ringed)) << name;
        for (int i = 0; i < row->childCount(); ++i) {
            EXPECT_EQ(row->child(i)->state().focused, i == k.ringed) << name << ", segment " << i;
            EXPECT_FALSE(row->child(i)->state().selected) << name << ", segment " << i;
        }
    }

    // Tab away and back: the ring starts from the whole row again.
    button->setFocus(Qt::TabFocusReason);
    picker->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(picker->ringedIndex(), -1);
    EXPECT_EQ(ringPixels(*picker), ringAround);
    // Space and Return select only a ringed segment.
    QTest::keyClick(picker, Qt::Key_Space);
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(segment, -1);
    QTest::keyClick(picker, Qt::Key_Left);
    QTest::keyClick(picker, Qt::Key_Space);
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(picker->ringedIndex(), -1);
    EXPECT_TRUE(row->child(2)->state().selected);
    EXPECT_NEAR(ringPixels(*picker), ringAround, 10) << "the whole row is ringed again";
    // From here on the arrows select at once.
    QTest::keyClick(picker, Qt::Key_Left);
    EXPECT_EQ(segment, 1);

    // Return selects too.
    segment = -1;
    picker->sync();
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(segment, 0);
}

TEST_F(KeyboardAccessTest, TheDropdownOpensItsGlassMenuFromTheKeyboard) {
    dropdown->setFocus(Qt::TabFocusReason);
    for (Qt::Key opener : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down}) {
        QTest::keyClick(dropdown, opener);
        auto* menu = qobject_cast<GlassMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << QKeySequence(opener).toString().toStdString();
        EXPECT_EQ(menu->font(), Theme::labelStrong()) << "the capsule's font";
        // Escape closes it and changes nothing.
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(choice, 1);
    }
    // The arrows move through the options, Return chooses.
    QTest::keyClick(dropdown, Qt::Key_Space);
    auto* menu = qobject_cast<GlassMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(choice, 3);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

TEST(GlassMenu, RoundedDarkAndInTheKitsHoverColour) {
    int choice = 2;
    GlassDropdown<int> dropdown("Duration", Binding<int>::of(choice), {{1, "One"}, {2, "Two"}});
    std::unique_ptr<QMenu> menu(dropdown.buildMenu());
    auto* glass = qobject_cast<GlassMenu*>(menu.get());
    ASSERT_TRUE(glass);
    glass->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(glass));
    glass->setActiveAction(glass->actions()[0]);
    const QImage image = glass->grab().toImage();
    const QSize size = image.size() / image.devicePixelRatio();
    // Offscreen there is no compositor: the corners are cut away by the mask.
    ASSERT_FALSE(glass->isTranslucent());
    EXPECT_FALSE(glass->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(glass->mask().contains(QPoint(size.width() - 1, size.height() - 1)));
    EXPECT_TRUE(glass->mask().contains(QPoint(size.width() / 2, size.height() / 2)));
    // The body is the kit's dark window colour; the hovered row is lighter, and neither is violet.
    const QColor body = image.pixelColor(QPoint(image.width() / 2, image.height() - 3 * int(image.devicePixelRatio())));
    EXPECT_LT(std::abs(body.red() - Theme::window().red()), 12);
    EXPECT_LT(std::abs(body.blue() - Theme::window().blue()), 12);
    const QRect first = glass->actionGeometry(glass->actions()[0]);
    const QColor hovered = image.pixelColor(QPoint(first.right() - 4, first.center().y()) * image.devicePixelRatio());
    EXPECT_GT(hovered.lightness(), body.lightness() + 10);
    EXPECT_LT(std::abs(hovered.red() - hovered.blue()), 30) << "white over the dark glass, not a coloured highlight";
    glass->close();
}

// A window the pointer opens shows no ring, though its focus comes back to a control the keyboard
// reached: the ring stays only while the keyboard was the last thing used.
TEST_F(KeyboardAccessTest, AWindowThePointerOpensForgetsTheKeyboardsRing) {
    pressTab(host);
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first);
    ASSERT_TRUE(FocusRing::shows(first));
    EXPECT_FALSE(FocusRing::pointerLastUsed());

    // The focus coming back with its window keeps the way it first came.
    first->clearFocus();
    first->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(FocusRing::shows(first));

    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(FocusRing::pointerLastUsed());
    FocusRing::forgetKeyboardFocus(&host);
    EXPECT_FALSE(FocusRing::shows(first));
    EXPECT_EQ(ringPixels(*first), 0);

    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(FocusRing::pointerLastUsed());
    EXPECT_TRUE(FocusRing::shows(QApplication::focusWidget()));
}

} // namespace
} // namespace kv
