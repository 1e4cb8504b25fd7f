// The glass panels and windows the delegate hosts: which is open with which, the status highlight,
// the outside-click and Escape watches, frost, placement and the two windows' lifetimes.
#include "ShellFixture.h"

#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "settings/ResetSheet.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

using Click = StatusItemHost::Click;

// Drives the launched delegate through the fake status item, the fake watch and the model's slots,
// then reads back which panels are shown, the highlight, the watches and the windows. The panels
// are built on first opening and reused, so their accessors may be null early in a test. Clicks on
// the item act at once, while outside clicks, Escape and settings changes take effect on a later
// turn, which is why nextTurn() stands between such a cause and its check.
class DelegatePanels : public ShellFixture {
protected:
    DelegatePanels() { build(); }

    // Which panels are shown, as "main", "settings", "away" joined by spaces.
    QString shown() const {
        // The names go out in a fixed order, so two panels open together read "main settings" and
        // fail a comparison with a single name. An accessor is null until its panel is first
        // opened, hence the test before isShown().
        QStringList out;
        if (delegate->mainPanel() && delegate->mainPanel()->isShown()) out << QStringLiteral("main");
        if (delegate->settingsPanel() && delegate->settingsPanel()->isShown()) out << QStringLiteral("settings");
        if (delegate->awayPanel() && delegate->awayPanel()->isShown()) out << QStringLiteral("away");
        return out.join(u' ');
    }
};

TEST_F(DelegatePanels, ClicksOpenOnePanelAtATime) {
    struct Step {
        const char* what;
        std::function<void(AppDelegate&, FakeStatusItem&)> act;
        const char* shown;
        bool highlighted;
        bool watching;
    };
    // The steps run in order on one delegate, and each starts from the panel the step before left
    // open. "left with settings open" relies on the right click that ended the previous step, so a
    // step can't be moved or dropped without checking those after it.
    const Step steps[] = {
        {"left click opens main", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::left); }, "main", true, true},
        {"left click again closes", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::left); }, "", false, false},
        {"right click opens settings", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::right); }, "settings", true, true},
        {"right click again closes", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::right); }, "", false, false},
        {"left, then right: settings replaces main", [](AppDelegate&, FakeStatusItem& i) {
             // Both clicks come with no turn between them, so the second finds main open and has
             // to replace it at once.
             i.click(Click::left);
             i.click(Click::right);
         }, "settings", true, true},
        {"left with settings open: main", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::left); }, "main", true, true},
        {"away report replaces main, highlight kept", [](AppDelegate& d, FakeStatusItem&) { d.model().onAwayReport(); },
         "away", true, true},
        {"left with away open: main", [](AppDelegate&, FakeStatusItem& i) { i.click(Click::left); }, "main", true, true},
        {"close all", [](AppDelegate& d, FakeStatusItem&) { d.closePanels(); }, "", false, false},
        {"away alone leaves the highlight off", [](AppDelegate& d, FakeStatusItem&) { d.showAway(); }, "away", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*delegate, *item);
        EXPECT_EQ(shown(), QString::fromLatin1(s.shown));
        // The highlight does not follow from the open panel alone: the away report keeps it on
        // when it replaces main, but leaves it off when opened with nothing else shown. The
        // watches run in both cases.
        EXPECT_EQ(item->highlighted, s.highlighted);
        EXPECT_EQ(watch->watching(), s.watching);
        EXPECT_EQ(delegate->monitorsInstalled(), s.watching);
    }
    // Every panel was built once and kept.
    EXPECT_EQ(built["main"], 1);
    // Settings was opened twice in the steps above, as was the away report, so a panel rebuilt on
    // each opening would count 2 here.
    EXPECT_EQ(built["settings"], 1);
    EXPECT_EQ(built["away"], 1);
    EXPECT_EQ(delegate->settingsPanel()->panel()->level(), 102);
    EXPECT_EQ(delegate->mainPanel()->panel()->level(), 101);
}

TEST_F(DelegatePanels, OutsideClickClosesOnALaterTurn) {
    item->click(Click::left);
    // The click only queues the close. Main is still shown right after it, and the turn that
    // closes it also ends the watch and drops the highlight.
    watch->clickOutside();
    EXPECT_EQ(shown(), QStringLiteral("main"));
    nextTurn();
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(watch->watching());
    EXPECT_FALSE(item->highlighted);
}

TEST_F(DelegatePanels, EscapeClosesOnlyAFocusedPanel) {
    item->click(Click::right);
    // Whether Escape is taken depends on the active window, so each case sets it by hand. press()
    // returns true when the key is swallowed and false when it goes on to the window.
    QApplication::setActiveWindow(delegate->settingsPanel()->panel());
    EXPECT_FALSE(watch->press(Qt::Key_A)); // other keys pass
    EXPECT_TRUE(watch->press(Qt::Key_Escape)); // swallowed
    nextTurn();
    EXPECT_EQ(shown(), QString());

    // Typed into the History window, Escape is passed on and the panel stays.
    item->click(Click::left);
    // showHistory() leaves main open, unlike the model's openHistory slot, which closes it. That
    // gives Escape a panel it could wrongly close.
    delegate->showHistory();
    QApplication::setActiveWindow(delegate->historyWindow());
    EXPECT_FALSE(watch->press(Qt::Key_Escape));
    nextTurn();
    EXPECT_EQ(shown(), QStringLiteral("main"));
}

TEST_F(DelegatePanels, EscapeGoesToAnOpenMenuOrASheetBeforeThePanel) {
    item->click(Click::right);
    GlassPanel* panel = delegate->settingsPanel()->panel();
    QApplication::setActiveWindow(panel);

    // A dropdown's menu is open: the panel stays the active window, but the menu takes Escape.
    QMenu menu;
    menu.addAction(QStringLiteral("Don't show notifications"));
    menu.popup(panel->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    // The panel is still the active window here, so checking that alone would swallow the key. The
    // open popup has to be considered as well.
    EXPECT_FALSE(watch->press(Qt::Key_Escape));
    nextTurn();
    EXPECT_EQ(shown(), QStringLiteral("settings"));
    menu.close();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    QApplication::setActiveWindow(panel);

    // The reset confirmation has the focus: Escape cancels it and leaves the panel open.
    ResetSheet sheet(panel);
    int cancelled = 0;
    // The count must end at exactly 1: the refused press below may not cancel the sheet by itself,
    // and only the key sent to the sheet afterwards does.
    sheet.onCancel = [&] { ++cancelled; };
    sheet.setGeometry(panel->rect());
    sheet.show();
    sheet.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &sheet);
    EXPECT_FALSE(watch->press(Qt::Key_Escape));
    nextTurn();
    EXPECT_EQ(shown(), QStringLiteral("settings"));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);

    // Once the sheet is gone, Escape closes the panel again.
    sheet.hide();
    // The sheet is hidden but still exists until the test ends, so the focus is moved to the panel
    // explicitly before Escape is tried again.
    panel->setFocus();
    EXPECT_TRUE(watch->press(Qt::Key_Escape));
    nextTurn();
    EXPECT_EQ(shown(), QString());
}

TEST_F(DelegatePanels, RefusedWatchesLeaveTheFieldsEmpty) {
    watch->grants = false;
    item->click(Click::left);
    EXPECT_FALSE(delegate->monitorsInstalled());
    // With no watch to notice an outside click or Escape, the item must still close its own panel.
    item->click(Click::left);
    EXPECT_EQ(shown(), QString());
}

TEST_F(DelegatePanels, FrostIsClampedAndReachesEveryBuiltPanel) {
    item->click(Click::left);
    EXPECT_EQ(delegate->mainPanel()->frost(), delegate->settings().frost());
    // Frost is held to 0 through 100: -5 reaches the panel as 0, and 130 below as 100. The check
    // right after this needs a starting frost other than 0, or it could not tell that the change
    // is still waiting.
    delegate->settings().setFrost(-5);
    EXPECT_NE(delegate->mainPanel()->frost(), 0); // on a later turn
    nextTurn();
    EXPECT_EQ(delegate->mainPanel()->frost(), 0);
    delegate->settings().setFrost(130);
    nextTurn();
    EXPECT_EQ(delegate->mainPanel()->frost(), 100);
    // A panel built later takes the current value.
    delegate->settings().setFrost(42);
    // The settings panel does not exist yet when this turn delivers the change, so it can get 42
    // only by reading the setting when it is built.
    nextTurn();
    item->click(Click::right);
    EXPECT_EQ(delegate->settingsPanel()->frost(), 42);
}

TEST_F(DelegatePanels, PanelsHangFromTheItemsDisplay) {
    screens.screens.push_back(ScreenInfo{QRectF(1512, 0, 1920, 1080), QRectF(1512, 0, 1920, 1080), 0});
    item->place = QRect(3000, 0, 24, 24);
    // The item at x 3000 lies on the second display, which spans 1512 to 3432. A width of 400
    // centred there starts (1920 - 400) / 2 = 760 from its left edge.
    EXPECT_EQ(delegate->overviewTopLeft(QSizeF(400, 300)), QPointF(1512 + 760, 0));
    // Hidden (idle with hideIcon on): the main display.
    report({});
    delegate->settings().setHideIcon(true);
    nextTurn();
    ASSERT_FALSE(item->visible);
    // The item still has its place on the second display, but while hidden that no longer counts.
    // Centred on the main display, the left edge is (1512 - 400) / 2 = 556.
    EXPECT_EQ(delegate->overviewTopLeft(QSizeF(400, 300)), QPointF(556, 0));
    screens.screens.clear();
    screens.mainScreen.reset();
    EXPECT_EQ(delegate->overviewTopLeft(QSizeF(400, 300)), std::nullopt);
}

TEST_F(DelegatePanels, OpeningPanelsReadsTheLoginItemAndSettingsTheInputPermission) {
    loginService->current = LoginItemStatus::enabled;
    item->click(Click::left);
    EXPECT_TRUE(delegate->model().login().isEnabled());
    // The service changes without telling anyone, so only the reading done on opening can notice
    // it. A status that awaits approval counts as not enabled.
    loginService->current = LoginItemStatus::requiresApproval;
    item->click(Click::right);
    EXPECT_FALSE(delegate->model().login().isEnabled());
    // This click closes settings, so that the next right click opens it again and triggers a new
    // reading.
    item->click(Click::right);

    // Access given in the system's settings: the next settings opening notices it.
    EXPECT_FALSE(delegate->model().inputAccessGranted());
    doubles.input->access = true;
    item->click(Click::right);
    EXPECT_TRUE(delegate->model().inputAccessGranted());
}

TEST_F(DelegatePanels, InspectorIsBuiltAfreshAfterCloseHistoryIsKept) {
    delegate->showConnections();
    QWidget* first = delegate->connectionsWindow();
    ASSERT_NE(first, nullptr);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> firstContent = lastConnections;
    const auto* tabs = first->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Network"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Open Files"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Kestravine Activity Inspector"));
    first->close();
    // The delegate lets go of the window at once, but the content goes only when the deferred
    // deletion is run by the line below.
    EXPECT_EQ(delegate->connectionsWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstContent.isNull());
    delegate->showConnections();
    EXPECT_EQ(built["connections"], 2);

    delegate->showHistory();
    QWidget* history = delegate->historyWindow();
    EXPECT_EQ(history->windowTitle(), QStringLiteral("Kestravine History"));
    EXPECT_EQ(history->minimumSize(), QSize(672, 440));
    // Closing History only hides it: the same window comes back and its content is not built
    // again.
    history->close();
    delegate->showHistory();
    EXPECT_EQ(delegate->historyWindow(), history);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(built["history"], 1);
}

TEST_F(DelegatePanels, WindowFramesAreSavedAndRestoredOnlyOntoACurrentDisplay) {
    delegate->showHistory();
    delegate->historyWindow()->move(100, 120);
    nextTurn();
    const DefaultValue saved = defaults->value(QStringLiteral("KestravineHistory"));
    // The stored value is a variant, and std::get would throw if it held another type.
    ASSERT_TRUE(std::holds_alternative<QString>(saved));
    EXPECT_TRUE(std::get<QString>(saved).startsWith(QStringLiteral("100 120 "))) << std::get<QString>(saved).toStdString();

    // This saved frame lies far outside the only display, so it can't be used as it stands. The
    // check asks just that the window's centre lands on the display, leaving the exact place open.
    defaults->setValue(QStringLiteral("KestravineNetwork"), QStringLiteral("5000 5000 700 480"));
    delegate->showConnections();
    const QRect frame = delegate->connectionsWindow()->geometry();
    EXPECT_TRUE(QRect(0, 0, 1512, 982).contains(frame.center())) << frame.x() << "," << frame.y();
}

} // namespace

namespace {

// Everything the shell can build, then the quit and the delegate's end (clean under the sanitizers).
TEST_F(DelegatePanels, EverythingBuiltThenQuitAndGone) {
    report({key(Sensor::camera, "cam")});
    delegate->showMain();
    delegate->toggleSettings();
    delegate->showAway();
    delegate->showHistory();
    delegate->showConnections();
    // Closing and reopening the inspector leaves one window given up by the delegate and a new one
    // in its place when the teardown begins.
    delegate->connectionsWindow()->close();
    delegate->showConnections();
    Theme::setAppearance(Appearance::dark);
    delegate->settings().setFrost(10);
    // The appearance and frost changes just made have had no turn of their own, so the quit and
    // the destruction happen with that work possibly still queued.
    delegate->applicationWillTerminate();
    delegate.reset();
    nextTurn(); // whatever was queued for the delegate finds it gone
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stop must be the last entry, so nothing delivered after the delegate's end may have
    // started the sensors again.
    EXPECT_EQ(log.of(QStringLiteral("sensors")).last(), QStringLiteral("sensors.stop"));
}

} // namespace
