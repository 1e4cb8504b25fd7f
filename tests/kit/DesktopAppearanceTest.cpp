/*
 * Checks that the theme and the motion setting take over the desktop's current state when they
 * start to follow it, and then its later changes, using a fake desktop and signal spies.
 */
#include "kit/AppearanceNotifier.h"
#include "kit/DesktopAppearance.h"
#include "kit/Motion.h"
#include "kit/Theme.h"
#include "support/FakeDesktopSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DesktopAppearance, TheThemeTakesTheDesktopsAppearanceAtOnceAndOnEachChange) {
    // A known start, set before the spy exists so that it is not counted.
    Theme::setAppearance(Appearance::light);
    QSignalSpy spy(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged);
    test::FakeDesktopSettings desktop;
    desktop.setAppearance(Appearance::dark);

    followDesktopAppearance(desktop);
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    desktop.setAppearance(Appearance::light);
    EXPECT_EQ(Theme::appearance(), Appearance::light);
    desktop.setReduceMotion(true); // not the theme's business
    desktop.setAppearance(Appearance::dark);
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    // One signal from starting to follow and two from the later changes; the Reduce Motion change
    // must add none.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).value<Appearance>(), Appearance::dark);

    // The appearance is global, so light is put back for the tests that follow.
    Theme::setAppearance(Appearance::light);
}

TEST(DesktopMotion, TheKitTakesReduceMotionAtOnceAndOnEachChange) {
    setReduceMotion(false);
    QSignalSpy spy(&MotionNotifier::instance(), &MotionNotifier::reduceMotionChanged);
    test::FakeDesktopSettings desktop;
    desktop.setReduceMotion(true);
    followDesktopMotion(desktop);
    EXPECT_TRUE(reduceMotion());
    desktop.setReduceMotion(false);
    EXPECT_FALSE(reduceMotion());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    // Detaches the kit's handler from the fake before the test ends.
    desktop.onReduceMotionChanged = nullptr;
}

} // namespace
} // namespace kv
