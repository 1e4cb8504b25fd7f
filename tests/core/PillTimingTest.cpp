// Pill timing: which live sessions the pill lists, the one timer, dismissal and setting changes.
#include "ModelFixture.h"

namespace kv::test {
namespace {

// Starts the model before connecting, then keeps the latest hidden set and counts how often it was
// announced. The connection belongs to this model, so a test that calls makeModel no longer
// receives updates in these two fields.
class PillTimingTest : public ModelFixture {
protected:
    PillTimingTest() {
        model->start();
        QObject::connect(model.get(), &AppModel::hiddenPillSessionsChanged,
                         [this](const QSet<QUuid>& h) { hidden = h; ++hiddenAssignments; });
    }
    // An app with several sessions counts as visible while at least one of them is listed.
    bool visible(const char* bundleID) const {
        for (const auto& u : model->visiblePillUses())
            if (u.key.bundleID == QLatin1String(bundleID)) return true;
        return false;
    }
    // Moves to `t` seconds after the fixture's start.
    void advanceTo(double t) { sched.advance(secondsBetween(clock.now(), at(t))); }

    QSet<QUuid> hidden;
    int hiddenAssignments = 0;
};

struct PillCase {
    const char* name;
    bool muted;
    PillDuration length;
    double changeAt;           // < 0: no change
    PillDuration changedTo;
    // Times must ascend, since the clock only moves forward.
    std::vector<std::pair<double, bool>> visibleAt; // (seconds after the session began, shown)
};

class PillDeadlineTest : public PillTimingTest, public ::testing::WithParamInterface<PillCase> {};

// The length under test goes to the setting that applies and the standard one to the other, so
// reading the wrong setting shows up wherever the two differ.
TEST_P(PillDeadlineTest, DeadlineFollowsTheLengthOfTheMomentAndHiddenStaysHidden) {
    const PillCase c = GetParam();
    settings.setMutedPillDuration(c.muted ? c.length : PillDuration::standard);
    settings.setUnmutedPillDuration(c.muted ? PillDuration::standard : c.length);
    if (c.muted) store->mute(QStringLiteral("com.a"));
    // Delivers the notices queued by the setters above, so they are not counted with the later
    // change.
    sched.runDue();
    report({key(Sensor::mic, "com.a")});
    const QUuid id = model->active().at(0).eventID;

    bool changed = false;
    for (const auto& [t, shown] : c.visibleAt) {
        // The change lands at its own time, before the next check: with a change at 0.5 and a
        // check at 0.9, the clock stops at 0.5 first.
        if (!changed && c.changeAt >= 0 && t >= c.changeAt) {
            advanceTo(c.changeAt);
            if (c.muted) settings.setMutedPillDuration(c.changedTo);
            else settings.setUnmutedPillDuration(c.changedTo);
            // Taken after the setter because the notice waits for runDue. Exactly one call is
            // expected, even when the change also ends the pill.
            const int before = activeChanges;
            sched.runDue();
            EXPECT_EQ(activeChanges, before + 1) << c.name << ": the shell is told after a setting change";
            changed = true;
        }
        advanceTo(t);
        EXPECT_EQ(visible("com.a"), shown) << c.name << " at " << t;
        // Whatever is no longer shown has been marked hidden by the timer or an evaluation.
        EXPECT_EQ(hidden.contains(id), !shown) << c.name << " at " << t;
    }
}

// Deadlines count from the session's start and are exclusive: the standard pill shows at 4.4 and
// is gone at 4.5. Lengthening at 0.5 therefore moves the end to 4.5, not 5.0. Shortening to one
// second at 2.0 ends the pill at once, and lengthening at 1.5 cannot revive one that ended at 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PillDeadlineTest,
    ::testing::Values(
        PillCase{"standard", false, PillDuration::standard, -1, {}, {{0, true}, {4.4, true}, {4.5, false}}},
        PillCase{"twoSeconds", false, PillDuration::twoSeconds, -1, {}, {{1.9, true}, {2.0, false}}},
        PillCase{"mutedHidden", true, PillDuration::hidden, -1, {}, {{0, false}, {5, false}}},
        PillCase{"mutedShortenedAfterTwoSeconds", true, PillDuration::standard, 2.0, PillDuration::oneSecond,
                 {{1.9, true}, {2.0, false}, {4.0, false}}},
        PillCase{"lengthenedInTime", false, PillDuration::oneSecond, 0.5, PillDuration::standard,
                 {{0.9, true}, {4.0, true}, {4.5, false}}},
        PillCase{"lengthenedTooLate", false, PillDuration::oneSecond, 1.5, PillDuration::standard,
                 {{0.9, true}, {1.5, false}, {3.0, false}}},
        PillCase{"hiddenOnTheFly", false, PillDuration::standard, 1.0, PillDuration::hidden,
                 {{0.5, true}, {1.0, false}, {6.0, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sessions start at 0 and 1 s, so their pills end at 4.5 and 5.5 s, each end telling the shell
// once.
TEST_F(PillTimingTest, OneTimerServesEverySessionInDeadlineOrder) {
    report({key(Sensor::mic, "com.a")});
    sched.advance(1.0);
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    activeChanges = 0;

    advanceTo(4.499);
    EXPECT_TRUE(visible("com.a"));
    EXPECT_EQ(activeChanges, 0);
    advanceTo(4.5);
    EXPECT_FALSE(visible("com.a"));
    EXPECT_TRUE(visible("com.b"));
    EXPECT_EQ(activeChanges, 1);
    advanceTo(5.5);
    EXPECT_FALSE(visible("com.b"));
    EXPECT_EQ(activeChanges, 2);
    EXPECT_EQ(hidden.size(), 2);
    advanceTo(60);
    EXPECT_EQ(activeChanges, 2) << "nothing left to time";
}

TEST_F(PillTimingTest, HidePillDismissesOnlyLiveSessions) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    activeChanges = 0;
    const int assignments = hiddenAssignments;
    // An id with no live session must neither call the shell nor announce a hidden set.
    model->hidePill(QUuid::createUuid());
    EXPECT_EQ(activeChanges, 0);
    EXPECT_EQ(hiddenAssignments, assignments);

    // The first active entry is the camera session of com.b, as the checks below rely on.
    model->hidePill(model->active().at(0).eventID);
    EXPECT_EQ(activeChanges, 1);
    EXPECT_FALSE(visible("com.b"));
    EXPECT_TRUE(visible("com.a"));
    advanceTo(4.5);
    EXPECT_EQ(activeChanges, 2) << "the timer still ends the other pill";
}

TEST_F(PillTimingTest, EndedSessionLeavesTheHiddenSetAndTheTimerMovesOn) {
    report({key(Sensor::mic, "com.a"), key(Sensor::camera, "com.b")});
    const QUuid cameraID = model->active().at(0).eventID;
    model->hidePill(cameraID);
    report({key(Sensor::mic, "com.a")});
    // Gives the use missing from the report time to end, which removes its id from the hidden set.
    sched.advance(2.0);
    EXPECT_FALSE(hidden.contains(cameraID));
    EXPECT_TRUE(visible("com.a"));

    // The last session ends while its pill shows: no pill timer is left.
    report({});
    // This reaches 4 s, before com.a's deadline at 4.5 s, so a timer left behind would still fire
    // during the advance to 30 s and raise the count.
    sched.advance(2.0);
    EXPECT_TRUE(model->active().isEmpty());
    activeChanges = 0;
    advanceTo(30);
    EXPECT_EQ(activeChanges, 0);
}

TEST_F(PillTimingTest, PillSettingsBeforeStartAlreadyTellTheShell) {
    // Replaces the started model with one that is not started, over the same store and settings.
    makeModel();
    activeChanges = 0;
    settings.setUnmutedPillDuration(PillDuration::standard); // the current value counts too
    EXPECT_EQ(activeChanges, 0) << "delivered on a later turn";
    sched.runDue();
    EXPECT_EQ(activeChanges, 1);
    // Muting also notifies the shell, since it decides which of the two lengths applies.
    store->mute(QStringLiteral("com.x"));
    sched.runDue();
    EXPECT_EQ(activeChanges, 2);
}

} // namespace
} // namespace kv::test
