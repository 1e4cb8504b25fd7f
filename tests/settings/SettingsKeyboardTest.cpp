// The settings panel from the keyboard and for assistive technology: the tab bar is a tab list whose
// current tab is selected, and Tab in the reset sheet shows where the focus is.
#include "SettingsRig.h"

#include "kit/FocusRing.h"
#include "settings/ResetSheet.h"
#include "settings/SettingsTabBar.h"
#include "support/FocusRingPixels.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

class SettingsKeyboard : public ::testing::Test {
protected:
    SettingsView& activeView(SettingsSection section) {
        SettingsView& view = rig.makeView(section);
        // Focus moves only in an active window, which a window kept off the screen never is.
        view.hide();
        view.setAttribute(Qt::WA_DontShowOnScreen, false);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        return view;
    }

    SettingsRig rig;
};

TEST_F(SettingsKeyboard, TheTabBarIsATabListWithTheCurrentTabSelected) {
    SettingsView& view = activeView(SettingsSection::alerts);
    SettingsTabBar* bar = view.tabBar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), int(kAllSettingsSections.size()));
    auto selectedTabs = [&] {
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            EXPECT_EQ(tab->role(), QAccessible::PageTab) << tab->text(QAccessible::Name).toStdString();
            EXPECT_TRUE(tab->state().selectable);
            EXPECT_FALSE(tab->state().checkable) << "a tab, not a check box";
            if (tab->state().selected) names << tab->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(selectedTabs(), QStringList{"Alerts"});

    QTest::mouseClick(bar->tab(SettingsSection::general), Qt::LeftButton);
    EXPECT_EQ(selectedTabs(), QStringList{"General"});

    // Pressing a tab through its action selects it as a click does.
    QAccessibleInterface* away = QAccessible::queryAccessibleInterface(bar->tab(SettingsSection::away));
    ASSERT_TRUE(away && away->actionInterface());
    away->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(view.state().section(), SettingsSection::away);
    EXPECT_EQ(selectedTabs(), QStringList{"Away"});

    // From the keyboard: Tab reaches a tab with the ring, Space selects it.
    SettingsTabButton* general = bar->tab(SettingsSection::general);
    general->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(FocusRing::shows(general));
    QTest::keyClick(general, Qt::Key_Space);
    EXPECT_EQ(view.state().section(), SettingsSection::general);
}

TEST_F(SettingsKeyboard, TabGoesRoundTheResetSheetsButtonsCancelFirstEachWithTheRing) {
    SettingsView& view = activeView(SettingsSection::general);
    view.state().setConfirmReset(true);
    ResetSheet* sheet = view.resetSheet();
    ASSERT_TRUE(sheet->isVisible());
    QAbstractButton* const expected[] = {sheet->cancelButton(), sheet->resetButton(), sheet->cancelButton(),
                                         sheet->resetButton()};
    for (QAbstractButton* button : expected) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* shown = QApplication::focusWidget();
        ASSERT_EQ(shown, button) << "Tab stays in the sheet, Cancel first; it reached "
                                 << (shown ? shown->metaObject()->className() : "nothing");
        EXPECT_TRUE(FocusRing::shows(shown));
        EXPECT_GT(focusRingPixels(*shown), 10) << shown->metaObject()->className();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->cancelButton());
    // Space on the focused Cancel cancels; nothing was reset on the way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(view.state().confirmReset());
    // The focus leaves with the sheet, on to something that shows (Escape then reaches the panel).
    QWidget* after = QApplication::focusWidget();
    EXPECT_TRUE(!after || after->isVisible()) << after->metaObject()->className();
}

} // namespace
} // namespace kv::test
