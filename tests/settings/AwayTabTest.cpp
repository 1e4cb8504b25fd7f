// The Away section: the switch, the five tracking cards, their looks, and the grid while Away mode
// is off.
#include "TabRig.h"

#include "kit/GlassToggle.h"
#include "kit/NotchDockBar.h"
#include "settings/AwayCardLook.h"
#include "settings/AwayTab.h"
#include "settings/AwayToggleCard.h"
#include "settings/SymbolTile.h"
#include "kit/ColorMath.h"
#include "kit/Theme.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks the Away mode switch and the five tracking cards against the settings, in both
// directions: a click writes a setting, and a setting written elsewhere changes switch and icon.
// Away mode gates input and not values: turned off, it fades the grid to 0.45 and disables the
// card toggles, while the stored tracking choices stay. Values set before make() are the tab's
// starting state. The footer test builds the whole settings view instead, because the second
// switch lives outside the tab.
class AwayTabTest : public test::TabRig<AwayTab> {
protected:
    static void click(VellinToggle* t) {
        QTest::mouseClick(t, Qt::LeftButton, {}, t->switchRect().center().toPoint());
    }
    // Listed in the order of the cards, so index i here is the setting behind cards()[i].
    std::vector<bool> tracked() const {
        const AppSettings& s = rig.settings;
        return {s.trackLid(), s.trackKeyboard(), s.trackPointer(), s.trackPower(), s.trackUSB()};
    }
};

TEST_F(AwayTabTest, FiveCardsEachWritingOnlyItsOwnSetting) {
    make();
    ASSERT_EQ(tab->cards().size(), 5u);
    const char* titles[] = {"Lid movement", "Keyboard activity", "Mouse & trackpad", "Power changes",
                            "External drives"};
    const char* symbols[] = {"laptopcomputer", "keyboard", "computermouse", "bolt.fill",
                             "externaldrive.connected.to.line.below"};
    for (std::size_t i = 0; i < 5; ++i) {
        AwayToggleCard* card = tab->cards()[i];
        EXPECT_EQ(card->toggle()->title(), titles[i]);
        EXPECT_EQ(card->icon()->symbol(), symbols[i]);
        click(card->toggle());
        std::vector<bool> want(5, true);
        want[i] = false;
        EXPECT_EQ(tracked(), want) << titles[i];
        // Switches the setting back on, so that the next round again expects one false among five.
        // For i = 2 the click before gave true, true, false, true, true.
        click(card->toggle());
    }
    // Two columns: the fifth card alone in the first column of the third row.
    EXPECT_EQ(tab->cards()[4]->x(), tab->cards()[0]->x());
    EXPECT_GT(tab->cards()[1]->x(), tab->cards()[0]->x());
    EXPECT_EQ(tab->cards()[0]->width(), tab->cards()[1]->width());
    EXPECT_GT(tab->cards()[4]->y(), tab->cards()[2]->y());
}

TEST_F(AwayTabTest, CardLooksFollowTheirSettingWhateverAwayMode) {
    EXPECT_EQ(awayCardLook(true), (AwayCardLook{QColor(0xC5, 0xA3, 0xFF), withAlpha(QColor(0x9E, 0x6B, 0xFF), 0.16),
                                                withAlpha(QColor(0x9E, 0x6B, 0xFF), 0.26)}));
    EXPECT_EQ(awayCardLook(false),
              (AwayCardLook{Theme::textSecondary(), withAlpha(Qt::white, 0.06), withAlpha(Qt::white, 0.09)}));

    make();
    AwayToggleCard* lid = tab->cards()[0];
    rig.settings.setTrackLid(false);
    EXPECT_EQ(lid->icon()->foreground(), awayCardLook(false).iconForeground);
    EXPECT_FALSE(lid->toggle()->isOn());
    // Away mode goes off before tracking goes on, so the lit look below has to come from the
    // card's own setting alone.
    rig.settings.setAwayMode(false);
    rig.settings.setTrackLid(true);
    EXPECT_EQ(lid->icon()->foreground(), awayCardLook(true).iconForeground);
    EXPECT_EQ(lid->icon()->background(), awayCardLook(true).iconBackground);
    EXPECT_TRUE(lid->toggle()->isOn());
}

TEST_F(AwayTabTest, OffFadesTheGridAndMakesItInertKeepingTheValues) {
    // One value differs from the others, so a grid that reset its values while disabled would be
    // caught.
    rig.settings.setTrackKeyboard(false);
    make();
    EXPECT_DOUBLE_EQ(tab->gridOpacity(), 1.0);

    click(tab->awayToggle());
    EXPECT_FALSE(rig.settings.awayMode());
    EXPECT_DOUBLE_EQ(tab->gridOpacity(), 0.45);
    for (AwayToggleCard* card : tab->cards()) {
        EXPECT_FALSE(card->toggle()->isEnabled());
        // A disabled toggle must swallow the click; the check after the loop would see a flipped
        // value.
        click(card->toggle());
    }
    EXPECT_EQ(tracked(), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_TRUE(tab->awayToggle()->isEnabled());

    // Back on: the same values, enabled.
    click(tab->awayToggle());
    EXPECT_TRUE(rig.settings.awayMode());
    EXPECT_DOUBLE_EQ(tab->gridOpacity(), 1.0);
    EXPECT_TRUE(tab->cards()[0]->toggle()->isEnabled());
    EXPECT_FALSE(tab->cards()[1]->toggle()->isOn());
}

TEST_F(AwayTabTest, ThePanelFooterSwitchAndTheRowAgree) {
    // Set before the view is built; the scrolling check at the end is made against this height.
    rig.viewport.setMaxHeight(800);
    SettingsView& view = rig.makeView(SettingsSection::away);
    auto* away = view.sectionBody()->findChild<AwayTab*>();
    ASSERT_NE(away, nullptr);
    // The footer's switch is the panel's one toggle outside the section.
    ZfToggle* footer = view.footer()->findChild<ZfToggle*>();
    ASSERT_NE(footer, nullptr);
    click(footer);
    EXPECT_FALSE(rig.settings.awayMode());
    EXPECT_FALSE(away->awayToggle()->isOn());
    EXPECT_DOUBLE_EQ(away->gridOpacity(), 0.45);
    // Now the other direction: the row writes the setting and the footer has to follow.
    click(away->awayToggle());
    EXPECT_TRUE(footer->isOn());
    // The section fits the panel without scrolling.
    EXPECT_FALSE(view.isScrolling());
}

} // namespace
} // namespace kv
