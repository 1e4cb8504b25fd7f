/*
 * Exercises the dismissal watch with real key events sent to a shown text field and with scripted
 * focus changes in place of the platform's. For the second part a harness gives the watch three
 * callbacks that read the harness's own record of application state, focus window and window
 * manager answer. It changes that record first and then emits Qt's signals by hand. Each scripted
 * case installs the watch, moves the focus and runs the event loop, so that a deferred check can
 * count the loss or drop it.
 */
#include "shell/ApplicationDismissWatch.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kv;

namespace {

TEST(ApplicationDismissWatch, KeysReachTheFilterOncePerPressAndCanBeSwallowed) {
    QLineEdit field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    ApplicationDismissWatch watch;
    QList<int> seen;
    ASSERT_TRUE(watch.watchKeys([&](int key) {
        seen.append(key);
        return key == Qt::Key_Escape;
    }));
    // Sent to the window, not the widget: Qt delivers the press to the QWindow and then again to
    // the focus widget, so an event filter on the application meets one press more than once. The
    // list must still hold each key once.
    QTest::keyClick(field.windowHandle(), Qt::Key_A);
    QTest::keyClick(field.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_A, Qt::Key_Escape}));
    EXPECT_EQ(field.text(), QStringLiteral("a")); // the swallowed Escape never reached the field

    watch.stopKeys();
    QTest::keyClick(field.windowHandle(), Qt::Key_B);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}

// The application's focus as Qt on X11 reports it: the state follows the focus window (inactive
// while none of ours has it), and each report reaches whoever listens as it would from the platform.
class FocusReports {
public:
    FocusReports() {
        // Shown without the platform making them active: their focus comes only from the reports here.
        for (QWindow* w : {&main, &settings}) {
            w->setFlags(Qt::ToolTip);
            w->show();
        }
        // Never shown, so it can be reported as the focus window without being visible, like a
        // panel on its way out.
        hidden.setFlags(Qt::ToolTip);
        // Drains the events caused by showing the windows, so that none of them arrives in the
        // middle of a case.
        QCoreApplication::processEvents();
    }

    // Installs a watch while `focus` has the focus (a panel being hidden, one that stays, or none).
    void install(QWindow* focus) {
        // Set without emitting a signal: the watch finds this focus already in place when it comes
        // up. A second install in the same case leaves the count in `outside` as it was.
        focus_ = focus;
        state_ = focus ? Qt::ApplicationActive : Qt::ApplicationInactive;
        ASSERT_TRUE(watch.watchOutsideClicks([this] { ++outside; }));
    }
    // The focus moves to `w` (none: to the window manager or another application).
    void focusOn(QWindow* w) {
        focus_ = w;
        // The record changes before the signal, because a slot may read it back through the
        // callbacks. During this emit state_ still holds the old value, as the state report comes
        // second.
        emit qApp->focusWindowChanged(w);
        const Qt::ApplicationState now = w ? Qt::ApplicationActive : Qt::ApplicationInactive;
        // A move between two of our windows emits the focus change alone; a move from one of them
        // to none emits both signals.
        if (now == state_) return;
        state_ = now;
        emit qApp->applicationStateChanged(now);
    }
    // The window manager names the active window: another client's (true), ours or none (false).
    void windowManagerNames(bool othersActive) {
        othersActive_ = othersActive;
        watch.activeWindowChanged();
    }
    static void turn() { QCoreApplication::processEvents(); }

    QWindow main, settings, hidden; // two shown panels, and one hidden as the other shows
    // The callbacks capture `this` and read members declared below the watch, which are
    // initialised after it, so their answers mean something only once the whole harness is built.
    ApplicationDismissWatch watch{{[this] { return state_; }, [this] { return focus_; }, [this] { return othersActive_; }}};
    int outside = 0;

private:
    Qt::ApplicationState state_ = Qt::ApplicationInactive;
    QWindow* focus_ = nullptr;
    // Stays empty in the cases that never call windowManagerNames(); there the focus reports alone
    // have to decide.
    std::optional<bool> othersActive_; // a window manager that names none
};

TEST(ApplicationDismissWatch, LosingTheActiveStateCountsOnceAShownWindowHadTheFocusSinceTheWatchCameUp) {
    struct Case {
        const char* what;
        std::function<void(FocusReports&)> run;
        int outside;
    };
    const Case cases[] = {
        {"opened while another application has the focus: its click closes once the panel had the focus",
         [](FocusReports& r) {
             r.install(nullptr);
             r.focusOn(&r.main);
             r.focusOn(nullptr);
             r.turn();
         }, 1},
        {"a panel replacing the focused one: the window manager's slow hand-over is no outside click",
         [](FocusReports& r) {
             // The focus is lost by a window that is not visible, so the loss does not count;
             // settings gains it a turn later and keeps it.
             r.install(&r.hidden);
             r.focusOn(nullptr);
             r.turn();
             r.focusOn(&r.settings);
             r.turn();
         }, 0},
        {"... and a click outside it afterwards closes it",
         [](FocusReports& r) {
             r.install(&r.hidden);
             r.focusOn(nullptr);
             r.turn();
             r.focusOn(&r.settings);
             r.focusOn(nullptr);
             r.turn();
         }, 1},
        {"a quick hand-over between two panels keeps the application active and still arms the watch",
         [](FocusReports& r) {
             // The state stays active from hidden to settings, so no state change is emitted:
             // focusWindowChanged alone has to arm the watch.
             r.install(&r.hidden);
             r.focusOn(&r.settings);
             r.focusOn(nullptr);
             r.turn();
         }, 1},
        {"a window manager that never focuses the new panel: nothing closes it",
         [](FocusReports& r) {
             r.install(&r.hidden);
             r.focusOn(nullptr);
             r.turn();
             r.turn();
         }, 0},
        {"a late report that the hidden panel had the focus arms nothing",
         [](FocusReports& r) {
             // The state was already active, so this emits only the focus change, and it names a
             // window that is not visible.
             r.install(&r.hidden);
             r.focusOn(&r.hidden);
             r.focusOn(nullptr);
             r.turn();
         }, 0},
        {"installed again while a shown window keeps the focus: counts at once",
         [](FocusReports& r) {
             r.install(&r.main);
             r.focusOn(nullptr);
             r.turn();
         }, 1},
        {"focus moving to a window of ours and back (a menu, a dialog): inactive, then active again at once",
         [](FocusReports& r) {
             // Both losses are followed by a return within the same turn, so the application is
             // active again when the checks run.
             r.install(&r.main);
             r.focusOn(nullptr);
             r.focusOn(&r.settings);
             r.focusOn(nullptr);
             r.focusOn(&r.main);
             r.turn();
         }, 0},
        {"a check queued before the watch came up again belongs to the old one",
         [](FocusReports& r) {
             // The first watch is armed and its loss queues a check. The second install leaves the
             // state inactive, so a check that ignored which watch it was queued for could still
             // count here.
             r.install(&r.main);
             r.focusOn(nullptr);
             r.install(nullptr);
             r.turn();
         }, 0},
        {"the window manager takes the focus for itself after the new panel had it, then gives it back",
         [](FocusReports& r) {
             r.install(&r.hidden);
             r.focusOn(&r.settings);
             r.windowManagerNames(false);
             r.focusOn(nullptr);
             r.turn();
             r.focusOn(&r.settings);
             r.windowManagerNames(false);
             r.turn();
         }, 0},
        {"... or hands it to another application: counts once the window manager names that one",
         [](FocusReports& r) {
             r.install(&r.hidden);
             r.focusOn(&r.settings);
             r.windowManagerNames(false);
             // The loss has been checked but no other client is named yet, so it is held open: the
             // focus coming back cancels it.
             r.focusOn(nullptr);
             r.turn();
             r.windowManagerNames(true);
             r.turn();
         }, 1},
        {"a click in another application, named active before the report",
         [](FocusReports& r) {
             r.install(&r.main);
             // Naming another client while we are still active must not count by itself and then
             // again at the loss: the total is 1.
             r.windowManagerNames(true);
             r.turn();
             r.focusOn(nullptr);
             r.turn();
         }, 1},
        {"stopped: nothing counts",
         [](FocusReports& r) {
             r.install(&r.main);
             r.watch.stopOutsideClicks();
             r.focusOn(nullptr);
             r.turn();
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh harness for each case: qApp is shared, and the previous watch must be gone
        // before the next case emits signals on it.
        FocusReports reports;
        c.run(reports);
        EXPECT_EQ(reports.outside, c.outside);
    }
}

TEST(ApplicationDismissWatch, LosingTheActiveStateCountsOnALaterTurnUnlessItCameBack) {
    FocusReports r;
    r.install(&r.main);
    r.focusOn(nullptr);
    EXPECT_EQ(r.outside, 0); // deferred to a later turn
    r.turn();
    EXPECT_EQ(r.outside, 1);
}

} // namespace
