// Input bursts: what continues a burst, what is confirmed, and where a burst ends at unlock.
#include "core/InputBurst.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

const Date t0 = Date(std::chrono::seconds(1'700'000'000));
Date at(double s) { return t0 + seconds(s); }

TEST(InputBurst, AGapOfAMinuteOrABackwardStepStartsANewBurst) {
    const InputBurst b = InputBurst::first(QUuid::createUuid(), at(100));
    EXPECT_TRUE(b.continuesAt(at(100)));
    EXPECT_TRUE(b.continuesAt(at(159.999)));
    EXPECT_FALSE(b.continuesAt(at(160)));
    // The clock set back: an input dated before the latest one must not stretch the burst backwards.
    EXPECT_FALSE(b.continuesAt(at(99.999)));
    EXPECT_FALSE(b.continuesAt(at(40)));
}

TEST(InputBurst, KeepsTheLastFifteenSecondsAndConfirmsWhatLiesBefore) {
    InputBurst b = InputBurst::first(QUuid::createUuid(), at(0));
    for (double s : {5.0, 10.0, 20.0}) b.add(at(s));
    // At 20 the cutoff is 5: 0 and 5 leave `recent`, 5 is confirmed.
    EXPECT_EQ(b.confirmed, at(5));
    EXPECT_EQ(b.recent, (QList<Date>{at(10), at(20)}));
    EXPECT_EQ(b.last, at(20));
    // Nothing new to confirm: the earlier confirmation stays.
    b.add(at(21));
    EXPECT_EQ(b.confirmed, at(5));
    EXPECT_EQ(b.recent, (QList<Date>{at(10), at(20), at(21)}));
}

TEST(InputBurst, EndsAtTheLatestInputFifteenSecondsBeforeTheUnlock) {
    InputBurst b = InputBurst::first(QUuid::createUuid(), at(0));
    for (double s : {10.0, 20.0, 30.0}) b.add(at(s));
    struct Case {
        double unlock;
        bool reaches;
        std::optional<Date> end;
    } cases[] = {
        {45.0, false, at(30)},      // the latest input is exactly 15 s old: left as it is
        {44.0, true, at(20)},       // from `recent`
        {35.0, true, at(20)},       // exactly 15 s before the unlock still counts
        {34.0, true, at(10)},       // nothing in `recent` is old enough: the confirmed input
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.reaches(at(c.unlock)), c.reaches) << c.unlock;
        EXPECT_EQ(b.endBefore(at(c.unlock)), c.end) << c.unlock;
    }
    // A single input within the last 15 s has nothing to end at.
    EXPECT_EQ(InputBurst::first(QUuid::createUuid(), at(0)).endBefore(at(5)), std::nullopt);
}

} // namespace
} // namespace kv
