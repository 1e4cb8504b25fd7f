// Alert cards and their stack: what a card shows for each kind of alert, its actions, its hover hold,
// and the stack keeping each card by its alert's identity.
#include "OverlayFixture.h"

#include "kit/SensorStyle.h"
#include "kit/Theme.h"
#include "shell/AlertCard.h"
#include "shell/AlertStackView.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"

#include <QPointer>

namespace kv::test {
namespace {

// Puts a real stack view on the fixture's queue, so that a test pushes alerts and reads the
// resulting cards back from the stack.
class AlertCardTest : public OverlayFixture {
protected:
    // Built right after the base class, so model and store have to be set by the base's
    // constructor; a SetUp() would run too late for these references.
    AlertStackView stack{queue, *model, *store};
    // Returns the front card, or null when there is none. It uses EXPECT because a gtest ASSERT
    // can't be used in a function that returns a value, so a wrong count marks the test failed
    // without stopping it.
    AlertCard* only() {
        EXPECT_EQ(stack.cards().size(), 1u);
        return stack.cards().empty() ? nullptr : stack.cards().front();
    }
};

TEST_F(AlertCardTest, FirstCameraUseShowsTheAppItsAccessAndFirstObserved) {
    // Goes in through report() instead of queue.push(), so the title and the first-time mark are
    // not set by the test itself.
    report({key(Sensor::camera, "com.cam")});
    AlertCard* card = only();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->alert().title(), "Name of com.cam");
    EXPECT_EQ(card->alert().detail(), "Camera access");
    EXPECT_TRUE(card->alert().firstTime);
    EXPECT_EQ(card->accent(), QColor::fromRgb(0x30D158));
    EXPECT_EQ(card->closeButton()->accessibleLabel(), "Dismiss Name of com.cam notification");
    // An alert without an app has no toggle at all, so the pointer is checked before it is used.
    ASSERT_NE(card->actionsToggle(), nullptr);
    EXPECT_EQ(card->actionsToggle()->accessibleName(), "Show app actions");
    EXPECT_TRUE(card->actionsToggle()->toolTip().contains("Actions for Name of com.cam"));
    EXPECT_EQ(card->historyButton()->text(), "History");
    EXPECT_EQ(card->width(), AlertCard::kWidth);
    // The same 362 is the stack width in the example frames of the placement tests.
    EXPECT_EQ(stack.width(), 362);
    // The action row stays closed until asked for.
    EXPECT_FALSE(card->muteButton()->isVisibleTo(card));
    EXPECT_EQ(card->quitButton()->text(), "Ask app to quit");
}

// Captures belong to no app, so they get neither toggle, mute nor quit. System Services can be
// muted but not asked to quit. With mic and camera together the accent is 0xFFE252, not the
// 0x30D158 that camera alone has in the test above.
TEST_F(AlertCardTest, AccentAndButtonsFollowTheKindOfAlert) {
    struct Case {
        const char* name;
        SensorAlert alert;
        QColor accent;
        bool toggle, quit;
    } cases[] = {
        {"screenshot", capture(CaptureFile::Kind::screenshot, clock.now()), QColor::fromRgb(0x63E6E2), false, false},
        {"recording", capture(CaptureFile::Kind::recording, clock.now()), QColor::fromRgb(0xBF5AF2), false, false},
        {"mic then camera", appAlert("com.a", {Sensor::mic, Sensor::camera}, clock.now()), QColor::fromRgb(0xFFE252), true, true},
        {"location", appAlert("com.l", {Sensor::location}, clock.now()), QColor::fromRgb(0x0A84FF), true, true},
        {"screen", appAlert("com.s", {Sensor::screen}, clock.now()), QColor::fromRgb(0xFF453A), true, true},
        {"system services", appAlert("System Services", {Sensor::location}, clock.now()), QColor::fromRgb(0x0A84FF), true, false},
    };
    for (const Case& c : cases) {
        // Built directly from the alert, without a push, so the queue and the stack hold nothing
        // for it. An action that doesn't apply is a null pointer, not a hidden button.
        AlertCard card(queue, *model, *store, c.alert);
        EXPECT_EQ(card.accent(), c.accent) << c.name;
        EXPECT_EQ(card.actionsToggle() != nullptr, c.toggle) << c.name;
        EXPECT_EQ(card.muteButton() != nullptr, c.toggle) << c.name;
        EXPECT_EQ(card.quitButton() != nullptr, c.quit) << c.name;
        EXPECT_NE(card.historyButton(), nullptr) << c.name;
    }
}

TEST_F(AlertCardTest, LongTitlesWrapAndTheCardGrows) {
    AlertCard shortCard(queue, *model, *store, appAlert("com.a", {Sensor::mic}, clock.now()));
    SensorAlert longer = appAlert("com.a", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, clock.now());
    // Joins many words to one identifier without a break, so both wrapping between words and
    // breaking inside one are needed.
    longer.appName = QStringLiteral("An application with a name far too long for a single line of the card, "
                                    "ReallyLongIdentifierWithoutAnyBreakOpportunityAtAll");
    AlertCard longCard(queue, *model, *store, longer);
    // The short title's height serves as the measure of one line, so the long title has to take
    // about three or more. With a line of 20 pixels the bound is 58, which three lines of 20 pass
    // and two don't.
    EXPECT_GT(longCard.titleRect().height(), 3 * shortCard.titleRect().height() - 2);
    EXPECT_GT(longCard.height(), shortCard.height());
    // Fails if the unbroken identifier runs on into the right padding.
    EXPECT_LE(longCard.titleRect().right(), AlertCard::kWidth - AlertCard::kPadding);
}

TEST_F(AlertCardTest, MuteOnOneOfTwoCardsOfAnAppRemovesBothAndTheirTimers) {
    queue.push(appAlert("com.a", {Sensor::mic}, clock.now()));
    sched.advance(4.0); // past the merge window: a second card
    queue.push(appAlert("com.b", {Sensor::camera}, clock.now()));
    queue.push(appAlert("com.a", {Sensor::camera}, clock.now()));
    ASSERT_EQ(stack.cards().size(), 3u);
    // Items run newest first: index 0 is the camera card pushed last, index 1 is com.b, and index
    // 2 is the mic card from four seconds earlier.
    const QUuid a1 = queue.items()[0].id, a2 = queue.items()[2].id;
    // A QPointer turns null when its widget is deleted, which lets the test tell a hidden card
    // from a deleted one.
    QPointer<AlertCard> first = stack.card(a1);
    // The mute button sits in the action row, which starts closed.
    first->setShowActions(true);
    click(first->muteButton());
    EXPECT_TRUE(store->trusted().contains("com.a"));
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(queue.items()[0].bundleID, "com.b");
    EXPECT_FALSE(queue.hasTimer(a1));
    EXPECT_FALSE(queue.hasTimer(a2));
    EXPECT_EQ(stack.cards().size(), 1u);
    // The card is hidden at once but still exists, because the click came from its own button; it
    // is deleted only when the deferred deletes run.
    EXPECT_FALSE(first->isVisible());
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    // Muting again only dismisses.
    queue.push(appAlert("com.a", {Sensor::mic}, clock.now()));
    // Pushing straight into the queue makes a card even though the app is already trusted, which
    // gives the mute button a second use.
    stack.card(queue.items()[0].id)->setShowActions(true);
    click(stack.card(queue.items()[0].id)->muteButton());
    EXPECT_EQ(queue.items().size(), 1u);
    EXPECT_TRUE(store->trusted().contains("com.a"));
}

TEST_F(AlertCardTest, HistoryDismissesThenOpensTheWindow) {
    queue.push(capture(CaptureFile::Kind::screenshot, clock.now()));
    click(only()->historyButton());
    EXPECT_EQ(historyOpened, 1);
    // Zero shows that the card had left the queue before the window was opened; the counter above
    // can't show that order.
    EXPECT_EQ(itemsWhenHistoryOpened, 0u);
    EXPECT_TRUE(stack.cards().empty());
}

TEST_F(AlertCardTest, CloseInItsOwnHandlerDismissesAndDeletesLater) {
    queue.push(capture(CaptureFile::Kind::recording, clock.now()));
    QPointer<AlertCard> card = only();
    EXPECT_EQ(card->closeButton()->accessibleLabel(), "Dismiss Possible screen recording saved notification");
    click(card->closeButton());
    EXPECT_TRUE(queue.items().empty());
    // The close button is a child of the card and its click is what dismisses it, so deleting the
    // card on the spot would destroy the button while its handler is still running.
    EXPECT_FALSE(card.isNull());
    flushDeletes();
    EXPECT_TRUE(card.isNull());
}

// The three rows are a process that takes the request, no process for the app, and a process that
// refuses. Each leaves an answer on the card, and that answer has to outlive a later merge.
TEST_F(AlertCardTest, QuitAnswerDisablesTheButtonAndSurvivesAMerge) {
    struct Case {
        const char* name;
        std::vector<RunningProcess> running;
        std::set<pid_t> refusing;
        const char* answer;
    } cases[] = {
        {"asked", {{101, "com.q", std::nullopt, 1}}, {}, "Quit requested."},
        {"gone", {}, {}, "That app is no longer available to quit."},
        {"refused", {{101, "com.q", std::nullopt, 1}}, {101}, "The system declined at least one quit request. Check the app directly."},
    };
    for (const Case& c : cases) {
        processes.processes = c.running;
        processes.refusing = c.refusing;
        queue.push(appAlert("com.q", {Sensor::mic}, clock.now()));
        AlertCard* card = stack.card(queue.items()[0].id);
        card->setShowActions(true);
        // Taken after the row is opened, so that the growth and the single queue change below come
        // from the answer alone.
        const int before = card->height(), changes = queueChanges;
        click(card->quitButton());
        EXPECT_EQ(card->result(), QString::fromUtf8(c.answer)) << c.name;
        EXPECT_FALSE(card->quitButton()->isEnabled()) << c.name;
        EXPECT_GT(card->height(), before) << c.name;
        EXPECT_EQ(queueChanges, changes + 1) << c.name;
        // A second click asks nothing more.
        const std::size_t signalled = processes.signalled.size();
        // Compared with a count taken just before, because the processes double is shared by all
        // rows and may hold requests from earlier ones.
        click(card->quitButton());
        EXPECT_EQ(processes.signalled.size(), signalled) << c.name;
        // A merge within the window keeps the widget and its answer.
        queue.push(appAlert("com.q", {Sensor::camera}, clock.now()));
        // No time has passed since the first push, so the camera alert falls within the merge
        // window.
        ASSERT_EQ(stack.cards().size(), 1u) << c.name;
        EXPECT_EQ(stack.cards().front(), card) << c.name;
        EXPECT_EQ(card->alert().detail(), "Microphone + Camera access") << c.name;
        EXPECT_EQ(card->result(), QString::fromUtf8(c.answer)) << c.name;
        EXPECT_TRUE(card->showActions()) << c.name;
        // The clock stands still in this loop, so a card left over would take in the next row's
        // alert and keep its old answer. Dismissing it and running the deferred deletes gives each
        // row a fresh card.
        queue.dismiss(card->alert().id);
        flushDeletes();
    }
}

TEST_F(AlertCardTest, ActionRowGrowsTheCardAndClosingRestoresIt) {
    queue.push(appAlert("com.a", {Sensor::mic}, clock.now()));
    AlertCard* card = only();
    const int closed = card->height(), stackClosed = stack.height(), changes = queueChanges;
    click(card->actionsToggle());
    EXPECT_TRUE(card->showActions());
    EXPECT_EQ(card->actionsToggle()->accessibleName(), "Hide app actions");
    EXPECT_TRUE(card->muteButton()->isVisibleTo(card));
    EXPECT_GT(card->height(), closed);
    // The stack has to grow by exactly as much as the card: 40 pixels more on the card mean 40
    // more on the stack.
    EXPECT_EQ(stack.height() - stackClosed, card->height() - closed);
    EXPECT_EQ(queueChanges, changes + 1);
    click(card->actionsToggle());
    EXPECT_FALSE(card->showActions());
    // Exact equality, so that opening and closing again and again can't make the card creep in
    // height.
    EXPECT_EQ(card->height(), closed);
    EXPECT_EQ(stack.height(), stackClosed);
    EXPECT_EQ(queueChanges, changes + 2);
}

TEST_F(AlertCardTest, PointerOnThePaddingHoldsTheCardUntilItLeaves) {
    queue.push(appAlert("com.a", {Sensor::mic}, clock.now()));
    AlertCard* card = only();
    const QUuid id = card->alert().id;
    enter(card, QPoint(3, card->height() - 3)); // the corner padding, no child there
    EXPECT_TRUE(queue.isHovered(id));
    // Well past the 12 seconds after which a card that isn't held goes away.
    sched.advance(20.0);
    EXPECT_EQ(queue.items().size(), 1u);
    leave(card);
    // Leaving starts a new wait of five seconds: the card is still there at 4.9 and gone at 5.1.
    sched.advance(4.9);
    EXPECT_EQ(queue.items().size(), 1u);
    sched.advance(0.2);
    EXPECT_TRUE(queue.items().empty());
}

TEST_F(AlertCardTest, StackKeepsCardsByIdentityNewestOnTop) {
    queue.push(appAlert("com.a", {Sensor::mic}, clock.now()));
    AlertCard* a = only();
    // The open row is state kept by the widget alone, so finding it open after the merge shows
    // that the card was moved and not rebuilt.
    a->setShowActions(true);
    sched.advance(1.0);
    queue.push(appAlert("com.b", {Sensor::camera}, clock.now()));
    ASSERT_EQ(stack.cards().size(), 2u);
    EXPECT_EQ(stack.cards()[1], a);
    EXPECT_LT(stack.cards()[0]->y(), a->y());
    // A merge into the older card moves it to the top with its state.
    queue.push(appAlert("com.a", {Sensor::location}, clock.now()));
    ASSERT_EQ(stack.cards().size(), 2u);
    EXPECT_EQ(stack.cards()[0], a);
    EXPECT_TRUE(a->showActions());
    EXPECT_EQ(a->y(), AlertStackView::kTop);
    // Uses the card's actual height, as the open action row makes it taller than a closed card.
    EXPECT_EQ(stack.cards()[1]->y(), AlertStackView::kTop + a->height() + AlertStackView::kSpacing);
    EXPECT_EQ(stack.height(), AlertStackView::kTop + a->height() + AlertStackView::kSpacing +
                                  stack.cards()[1]->height() + AlertStackView::kBottom);
    // A pointer that rests where a card moved to holds it; gone from there, it lets it go.
    stack.recheckPointer(stack.mapToGlobal(stack.cards()[1]->geometry().center()));
    EXPECT_TRUE(queue.isHovered(stack.cards()[1]->alert().id));
    EXPECT_FALSE(queue.isHovered(a->alert().id));
    // The point (1, 1) is in the margin around the cards, so it has to count as being over none of
    // them.
    stack.recheckPointer(stack.mapToGlobal(QPoint(1, 1)));
    EXPECT_FALSE(queue.isHovered(stack.cards()[1]->alert().id));
}

TEST_F(AlertCardTest, TextsFromOutsideStayPlainInTooltips) {
    queue.push(appAlert("<b>com.x</b>", {Sensor::mic}, clock.now()));
    AlertCard* card = only();
    EXPECT_TRUE(card->closeButton()->toolTip().contains("&lt;b&gt;com.x&lt;/b&gt;"));
    // The accessible label is plain text and keeps the characters as they are; only the tooltip,
    // which Qt can render as rich text, needs them escaped.
    EXPECT_EQ(card->closeButton()->accessibleLabel(), "Dismiss <b>com.x</b> notification");
}

} // namespace
} // namespace kv::test
