// The General section: its bound controls, the login item with its notices, the maintenance
// buttons and the two cards' shared height.
#include "UrlCatcher.h"
#include "TabRig.h"
#include "support/SchemeHandlerApps.h"

#include "core/EventStore.h"
#include "core/SystemSettingsPane.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPillButton.h"
#include "settings/WrappingText.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

class GeneralTabTest : public test::TabRig<GeneralTab> {
protected:
    // A click without a position lands in the middle of the widget, which also carries a title.
    // This one aims at the switch itself.
    static void click(VellinToggle* t) { QTest::mouseClick(t, Qt::LeftButton, {}, t->switchRect().center().toPoint()); }
    // Asks whether the widget would show if its window did, so the answer does not depend on the
    // window being on screen. It is false when the widget or a parent below the window is hidden.
    static bool shown(const QWidget* w) { return w->isVisibleTo(w->window()); }
};

TEST_F(GeneralTabTest, KeepHistoryStoresTheChosenDaysAndMarksOnlyAListedValue) {
    make();
    GlassSegmentedPickerBase* picker = tab->historyPicker();
    EXPECT_EQ(picker->labels(), (QStringList{"7d", "30d", "90d", "1y", "All"}));
    EXPECT_EQ(picker->currentIndex(), 1); // the stored default, 30

    // The indexes follow the labels: 4 is "All", stored as 0 days, and 3 is "1y", stored as 365.
    // The 0 must reach the store as a 64-bit integer, since DefaultValue is compared with its
    // type.
    picker->select(4);
    EXPECT_EQ(rig.settings.historyDays(), 0);
    EXPECT_EQ(rig.defaults.value("historyDays"), DefaultValue(std::int64_t(0)));
    picker->select(3);
    EXPECT_EQ(rig.settings.historyDays(), 365);

    // A value of none of the choices marks none and stays stored until one is picked.
    rig.settings.setHistoryDays(14);
    // The open tab follows a change made outside it: 14 is not among 7, 30, 90, 365 and 0, so the
    // mark goes away.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(rig.settings.historyDays(), 14);
    // A tab built over the stored 14 must not mark a near choice or write one back while it sets
    // up its picker.
    make();
    EXPECT_EQ(tab->historyPicker()->currentIndex(), -1);
    EXPECT_EQ(rig.settings.historyDays(), 14);
}

// While the length the user chose is not known, no length shows as chosen and the notice under the
// picker says why nothing is removed; picking the length that was shown before, the default, ends it.
TEST_F(GeneralTabTest, WhileTheHistoryIsKeptWholeNoLengthShowsAsChosenAndTheNoticeSaysWhy) {
    InMemoryDefaultsStore defaults;
    // The unreadable value goes in before AppSettings is built over the store, so that the
    // settings find it there. The fixture's own settings have no such value, hence the second
    // store and the second context.
    defaults.setValue(QStringLiteral("historyDays"), QStringLiteral("90")); // not a whole number
    AppSettings held(defaults);
    ASSERT_TRUE(held.pruneHeld());
    SettingsContext heldContext{*rig.model, held, *rig.store, login, rig.model->updates(), rig.viewport, state};
    tab = std::make_unique<GeneralTab>(heldContext);
    // With this attribute show() lays the tab out and marks it visible without putting a window on
    // the screen.
    tab->setAttribute(Qt::WA_DontShowOnScreen);
    tab->resize(688, 400);
    tab->show();
    settle();
    GlassSegmentedPickerBase* picker = tab->historyPicker();
    EXPECT_EQ(picker->currentIndex(), -1);
    const WrappingText* notice = tab->historyHoldNotice();
    EXPECT_TRUE(shown(notice));
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice->text(), QStringLiteral("The history length in the settings file could not be read. Nothing is "
                                             "removed from the history until a history length is chosen."));

    // While the hold lasts historyDays() already answers 30, so this choice does not change the
    // number. It must still be written and must still end the hold; skipping the write because the
    // value looks the same would leave the history held.
    picker->select(1); // 30 days, the default
    EXPECT_FALSE(held.pruneHeld());
    EXPECT_EQ(held.historyDays(), 30);
    // The text "90" has been replaced by the integer 30, a value that can be read the next time.
    EXPECT_EQ(defaults.value(QStringLiteral("historyDays")), DefaultValue(std::int64_t(30)));
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_FALSE(shown(notice));
    // This tab works on `held` and `heldContext`, which are local to the test, while `tab` belongs
    // to the fixture. It is destroyed here so that it cannot outlive them.
    tab.reset();

    // Without a hold there is no notice.
    make();
    EXPECT_FALSE(shown(tab->historyHoldNotice()));
}

TEST_F(GeneralTabTest, SwitchesAndTheSliderFollowTheirSettings) {
    // Set before the tab is built, 150 checks the starting value and that the scale goes past 100.
    // The 42.4 set afterwards checks that an open tab follows, and that the spoken value drops the
    // fraction.
    rig.settings.setFrost(150);
    make();
    EXPECT_EQ(GlassSlider::valueText(tab->opacitySlider()->value()), "150%");
    rig.settings.setFrost(42.4);
    EXPECT_EQ(tab->opacitySlider()->accessibleValue(), "42 percent");

    EXPECT_EQ(tab->hideIconToggle()->title(), "Hide icon when no activity is reported");
    // Each switch is tried both ways: a click must reach the setting, and a change of the setting
    // must move the switch back without a click.
    click(tab->hideIconToggle());
    EXPECT_TRUE(rig.settings.hideIcon());
    rig.settings.setHideIcon(false);
    EXPECT_FALSE(tab->hideIconToggle()->isOn());

    click(tab->speakerGuardToggle());
    EXPECT_TRUE(rig.settings.speakerGuard());
    rig.settings.setSpeakerGuard(false);
    EXPECT_FALSE(tab->speakerGuardToggle()->isOn());
}

TEST_F(GeneralTabTest, LaunchAtLoginShowsTheRealStateAndTheNoticeVerbatim) {
    make();
    EXPECT_FALSE(shown(tab->noticeText()));

    // Registered but waiting for the user's approval: still off, with the notice.
    loginService->afterRegister = LoginItemStatus::requiresApproval;
    // The switch shows the state the service is in after the call, not what the click asked for.
    // Registration that still needs approval therefore leaves it off, and the next click tries to
    // switch it on again.
    click(tab->launchToggle());
    EXPECT_EQ(loginService->registers, 1);
    EXPECT_FALSE(tab->launchToggle()->isOn());
    EXPECT_TRUE(shown(tab->noticeText()));
    EXPECT_EQ(tab->noticeText()->text(), "Allow Kestravine in your desktop’s autostart settings.");

    // A failing service (the approval was withdrawn meanwhile).
    loginService->current = LoginItemStatus::notRegistered;
    loginService->succeeds = false;
    // The failure puts its own text in place of the approval notice that was still showing.
    click(tab->launchToggle());
    EXPECT_FALSE(tab->launchToggle()->isOn());
    EXPECT_EQ(tab->noticeText()->text(), "The system could not change the login item. Check your desktop’s autostart settings.");

    // The next change that works clears the notice.
    loginService->succeeds = true;
    loginService->afterRegister = LoginItemStatus::enabled;
    click(tab->launchToggle());
    EXPECT_TRUE(tab->launchToggle()->isOn());
    EXPECT_FALSE(shown(tab->noticeText()));
    click(tab->launchToggle());
    // The switch was on before this last click, so it takes the other path. A count of 1 also
    // shows that the three clicks before it did not unregister anything.
    EXPECT_EQ(loginService->unregisters, 1);
    EXPECT_FALSE(tab->launchToggle()->isOn());
}

TEST_F(GeneralTabTest, TheLoginItemsPillShowsOnlyWhereSomethingOpensIt) {
    {
        // The block ends this set of handlers before the next one is made. In both halves the tab
        // is built after the handlers, so it finds the right ones from the start.
        test::SchemeHandlerApps none;
        make();
        EXPECT_TRUE(tab->loginItemsButton()->isHidden());
    }
    test::SchemeHandlerApps apps(QStringLiteral("x-apple.systempreferences"));
    make();
    EXPECT_FALSE(tab->loginItemsButton()->isHidden());
    test::UrlCatcher panes(QStringLiteral("x-apple.systempreferences"));
    EXPECT_EQ(tab->loginItemsButton()->toolTip(), "Open Autostart in the desktop settings");
    EXPECT_EQ(tab->loginItemsButton()->accessibleName(), "Open Autostart");
    tab->loginItemsButton()->click();
    ASSERT_EQ(panes.opened.size(), 1);
    EXPECT_EQ(panes.opened.front(), SystemSettingsPane::loginItems.link());
}

TEST_F(GeneralTabTest, DataFolderShowsOnlyWhereSomethingOpensFolders) {
    {
        test::SchemeHandlerApps none;
        make();
        EXPECT_TRUE(tab->dataFolderButton()->isHidden());
        // The other three fill the grid row by row: Reconnect takes the first cell.
        EXPECT_EQ(tab->reconnectButton()->x(), tab->quitButton()->x());
        // Reconnect and Quit share a column and Reset stands to the right of Reconnect. That is a
        // grid of two columns in which the hidden button leaves no empty cell.
        EXPECT_LT(tab->reconnectButton()->x(), tab->resetButton()->x());
    }
    // Folders are looked up by their MIME type here, not by a link scheme.
    test::SchemeHandlerApps folders(QStringLiteral("inode/directory"));
    make();
    EXPECT_FALSE(tab->dataFolderButton()->isHidden());
}

TEST_F(GeneralTabTest, ReconnectEndsLiveUsesAsInterruptedAndRestartsTheFeed) {
    make();
    rig.doubles.feed->onSnapshot(AppModel::Snapshot::activity({AppModel::Key{Sensor::mic, "com.example.rec"}}),
                                 rig.clock.now());
    ASSERT_EQ(rig.model->monitorStatus(), AppModel::MonitorStatus::reporting);
    ASSERT_EQ(rig.model->active().size(), 1);
    // Starting the feed may already have left calls in the log. Clearing it means the list below
    // holds only what the click caused, with the stop before the start.
    rig.log.calls.clear();
    // Five seconds pass so that the end of the use differs from its start. Without the step, an
    // end time wrongly copied from the start would pass.
    rig.clock.advance(std::chrono::seconds(5));

    tab->reconnectButton()->click();
    EXPECT_EQ(rig.log.of("sensors"), (QStringList{"sensors.stop", "sensors.start"}));
    // The model is not reporting again until the restarted feed delivers a snapshot, and none is
    // sent here.
    EXPECT_EQ(rig.model->monitorStatus(), AppModel::MonitorStatus::waiting);
    EXPECT_TRUE(rig.model->active().isEmpty());
    const WatchEvent& ended = rig.store->events().front();
    EXPECT_EQ(ended.end, rig.clock.now());
    EXPECT_EQ(ended.interrupted, true);
}

TEST_F(GeneralTabTest, ResetOnlyAsksDataFolderOpensTheStoreFolderQuitGoesThroughTheShell) {
    // Something a reset would remove has to be there first. That it survives the click shows that
    // the button only raises the question.
    rig.mute({"com.example.a"});
    make();
    tab->resetButton()->click();
    EXPECT_TRUE(state.confirmReset());
    EXPECT_TRUE(rig.store->trusted().contains("com.example.a"));

    test::UrlCatcher files(QStringLiteral("file"));
    tab->dataFolderButton()->click();
    ASSERT_EQ(files.opened.size(), 1);
    // Both sides are compared in their percent-encoded form, so a space or another special
    // character in the path cannot make equal links differ.
    EXPECT_EQ(files.opened.front(), QUrl::fromLocalFile(rig.store->directory()).toString(QUrl::FullyEncoded));

    EXPECT_EQ(quits, 0);
    tab->quitButton()->click();
    EXPECT_EQ(quits, 1);
}

TEST_F(GeneralTabTest, TheTwoCardsAreEquallyWideAndTheirBoxesEquallyHigh) {
    make();
    EXPECT_EQ(tab->startupBox()->width(), tab->historyBox()->width());
    EXPECT_EQ(tab->startupBox()->height(), tab->historyBox()->height());
    // A notice makes the left card taller; the right box grows with it.
    login.setNotice(LoginItem::kApprovalNotice);
    // Qt lays out again from a posted event. Measured before settle(), both boxes would still have
    // their old heights, which were equal too, and the check would prove nothing about the notice.
    settle();
    EXPECT_EQ(tab->startupBox()->height(), tab->historyBox()->height());
    EXPECT_EQ(tab->startupBox()->y(), tab->historyBox()->y());
}

} // namespace
} // namespace kv
