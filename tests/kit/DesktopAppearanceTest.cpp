#include "kit/AppearanceNotifier.h"
#include "kit/DesktopAppearance.h"
#include "kit/Theme.h"
#include "support/FakeDesktopSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DesktopAppearance, TheThemeTakesTheDesktopsAppearanceAtOnceAndOnEachChange) {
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
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).value<Appearance>(), Appearance::dark);

    Theme::setAppearance(Appearance::light);
}

} // namespace
} // namespace kv
