/*
 * Drives the update manager through its states with a hand-moved clock, a manual scheduler and an
 * in-memory defaults store, so a day's interval costs no waiting. The tests put the manager into a
 * state with setState or a public call, then read back the state, the dismissed version, the
 * banner flag or the scheduler's pending jobs. The event loop is pumped only where a refused check
 * has to finish; elsewhere results are read straight after the call.
 */
#include "support/ManualClock.h"
#include "updater/UpdateManager.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;
using UM = UpdateManager;

namespace {

struct UpdateManagerTest : ::testing::Test {
    ManualClock clock;
    // Members are built in this order and destroyed in reverse: the clock must precede the
    // scheduler, and both must outlive the manager declared below.
    ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    // Checks are refused before any connection: the manager never leaves this machine.
    static UM::Options offline() {
        UM::Options o;
        o.downloadURL = QUrl(QStringLiteral("http://127.0.0.1/download/Kestravine.tar.xz"));
        return o;
    }
    std::unique_ptr<UM> updates = std::make_unique<UM>(defaults, clock, sched, offline());
    const UM::Release r15{QStringLiteral("1.5"), 1000};
};

} // namespace

TEST_F(UpdateManagerTest, StartsIdleWithNothingScheduled) {
    EXPECT_EQ(updates->state(), UM::State(UM::Idle{}));
    EXPECT_EQ(updates->dismissedVersion(), std::nullopt);
    EXPECT_FALSE(updates->shouldShowBanner());
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(UpdateManagerTest, SchedulesAFirstCheckOnlyWhenTheLastIsADayOld) {
    const struct {
        const char* what;
        DefaultValue last;
        bool firstCheck;
    } cases[] = {
        {"never checked", std::monostate{}, true},
        {"exactly a day ago", clock.now() - 86400s, true},
        {"a second younger", clock.now() - 86399s, false},
        {"in the future", clock.now() + 3600s, false},
        {"not a date", QStringLiteral("yesterday"), true},
    };
    // One manager serves all rows, so a job left over from an earlier row would show up as a wrong
    // count.
    for (const auto& c : cases) {
        defaults.setValue(UM::kLastCheckKey, c.last);
        updates->configureAutomaticChecks(true);
        // Two jobs mean the early first check plus the repeating one; a single job is the
        // repeating one alone. An age of exactly 86400 s is already due, 86399 s is not.
        EXPECT_EQ(sched.pendingCount(), c.firstCheck ? 2u : 1u) << c.what; // a second call replaces the first
        EXPECT_EQ(sched.nextDue(), c.firstCheck ? UM::kFirstCheckDelay : UM::kCheckInterval) << c.what;
    }
    updates->configureAutomaticChecks(false);
    EXPECT_EQ(sched.pendingCount(), 0u);
    // Checks are switched on again before each way of ending them, so the zero that follows comes
    // from that step and not from the one before.
    updates->configureAutomaticChecks(true);
    updates->stop();
    EXPECT_EQ(sched.pendingCount(), 0u);
    updates->configureAutomaticChecks(true);
    updates.reset(); // nothing outlives the manager
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(UpdateManagerTest, BannerShowsAnOfferThatWasNotDismissed) {
    updates->setState(UM::Available{r15});
    EXPECT_TRUE(updates->shouldShowBanner());
    updates->setDismissedVersion(QStringLiteral("1.5"));
    EXPECT_FALSE(updates->shouldShowBanner());
    // A dismissal covers one version only: 1.5 is still dismissed here, yet 1.6 is shown.
    updates->setState(UM::Available{{QStringLiteral("1.6"), 1}});
    EXPECT_TRUE(updates->shouldShowBanner());
    for (const UM::State& s : {UM::State(UM::Downloading{r15, 0.5}), UM::State(UM::UpToDate{clock.now()}),
                               UM::State(UM::ManualInstallOpened{r15}), UM::State(UM::Error{"x"}), UM::State(UM::Idle{})}) {
        // With no dismissal left, a hidden banner can only be due to the state.
        updates->setDismissedVersion(std::nullopt);
        updates->setState(s);
        EXPECT_FALSE(updates->shouldShowBanner()) << s.index();
    }
}

TEST_F(UpdateManagerTest, AManualCheckForgetsTheDismissedVersion) {
    updates->setDismissedVersion(QStringLiteral("1.5"));
    updates->checkForUpdates(false); // an automatic check keeps it
    EXPECT_EQ(updates->dismissedVersion(), QStringLiteral("1.5"));
    // A refused automatic check is expected to end in Idle, not in Error. Waiting for that keeps
    // the manual check from overlapping it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->state() == UM::State(UM::Idle{}); }));
    updates->checkForUpdates(true);
    EXPECT_EQ(updates->dismissedVersion(), std::nullopt);
}

TEST_F(UpdateManagerTest, InstallStartsOnlyFromAStateWithAReleaseAndCancelReturnsToTheOffer) {
    const struct {
        UM::State from;
        bool starts;
    } cases[] = {
        {UM::Available{r15}, true},
        {UM::ManualInstallOpened{r15}, true},
        {UM::Downloading{r15, 0.3}, false},
        {UM::Verifying{r15}, false},
        {UM::Installing{r15}, false},
        {UM::Checking{}, false},
        {UM::Idle{}, false},
        {UM::UpToDate{clock.now()}, false},
        {UM::Error{"x"}, false},
    };
    for (const auto& c : cases) {
        // A fresh manager for each row, so a release remembered from an earlier row cannot affect
        // cancelDownload.
        UM u(defaults, clock, sched, offline());
        u.setState(c.from);
        // Attached after setState, so it counts only the change made by the installation.
        QSignalSpy spy(&u, &UM::stateChanged);
        u.installAvailableUpdate();
        EXPECT_EQ(u.state(), c.starts ? UM::State(UM::Downloading{r15, 0}) : c.from) << c.from.index();
        EXPECT_EQ(spy.count(), c.starts ? 1 : 0);
        // Cancel needs an installation that was really started: Downloading at 0.3 set through
        // setState stays as it is. A start from ManualInstallOpened goes back to Available, not to
        // where it began.
        u.cancelDownload();
        EXPECT_EQ(u.state(), c.starts ? UM::State(UM::Available{r15}) : c.from) << c.from.index();
        u.cancelDownload(); // the release is forgotten: a second cancel changes nothing
        EXPECT_EQ(u.state(), c.starts ? UM::State(UM::Available{r15}) : c.from);
    }
    // Stopping cancels a started installation too.
    updates->setState(UM::Available{r15});
    updates->installAvailableUpdate();
    updates->stop();
    EXPECT_EQ(updates->state(), UM::State(UM::Available{r15}));
}
