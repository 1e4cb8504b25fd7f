// The update check against a local host: state, "lastUpdateCheck" and the dismissed version.
#include "UpdaterFixture.h"

#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;
using Route = LocalHttpsServer::Route;

namespace {

// Path the tests route on the local host. The scheduling test compares the request with the
// literal instead, so a wrong value here cannot hide a wrong path there.
const QString kManifest = QStringLiteral("/download/release.json");

// The size is fixed, so a release found through this body compares equal to one built with 4096:
// manifest("1.5") gives {"version":"1.5","bytes":4096}. The version goes in unescaped and must not
// hold quotes.
QByteArray manifest(const char* version) {
    return QByteArray(R"({"version":")") + version + R"(","bytes":4096})";
}

struct CheckTest : UpdaterFixture {
    // Runs one check to its end by waiting for the state to leave Checking. A check that was
    // dropped from another state also passes this wait at once, so callers still have to look at
    // the resulting state.
    void check(UM& u, bool manual) {
        u.checkForUpdates(manual);
        EXPECT_TRUE(settle([&] { return !std::holds_alternative<UM::Checking>(u.state()); }));
    }
};

} // namespace

TEST_F(CheckTest, OutcomeByKindOfCheckAndAnswer) {
    Route missing;
    missing.status = 404;
    // The sizes tell planted from fetched: r13 carries 1 byte, while every manifest served carries
    // 4096, so the "older" answer cannot be mistaken for the offer set beforehand.
    const UM::Release r13{QStringLiteral("1.3"), 1}, r15{QStringLiteral("1.5"), 4096};
    const UM::State before = UM::Available{r13};
    const struct {
        const char* what;
        Route answer;
        bool valid;
        std::optional<UM::State> state; // nothing: up to date at the check's time
    } answers[] = {
        {"newer", Route{}, true, UM::State(UM::Available{r15})},
        {"same", Route{}, true, std::nullopt},
        {"older", Route{}, true, std::nullopt},
        {"refused", missing, false, before},
        {"malformed", Route{}, false, before},
    };
    // Runs parallel to `answers` by index, so both must change together. An empty entry means no
    // valid manifest: "refused" gets no body because of its 404, and "malformed" gets a version
    // without its size.
    const char* bodies[] = {"1.5", "1.4", "1.3", "", ""};
    for (bool manual : {false, true}) {
        for (size_t i = 0; i < std::size(answers); ++i) {
            const auto& a = answers[i];
            Route route = a.answer;
            if (route.status == 200) route.body = *bodies[i] ? manifest(bodies[i]) : QByteArray(R"({"version":"1.5"})");
            server.route(kManifest, route);
            // With the key gone, a failed check must leave it absent, and a valid one must write
            // the time the clock was just moved to.
            defaults.remove(UM::kLastCheckKey);
            clock.advance(60s);
            auto u = make();
            u->setState(before);
            u->setDismissedVersion(QStringLiteral("1.5"));
            check(*u, manual);
            const std::string what = std::string(manual ? "manual, " : "automatic, ") + a.what;
            // The clock stands still during the check, so its time afterwards is exactly the one
            // recorded. A failed automatic check must put the earlier offer back; a failed manual
            // one must show the error.
            UM::State expected = a.state.value_or(UM::State(UM::UpToDate{clock.now()}));
            if (!a.valid && manual) expected = UM::Error{UM::kCheckFailedText};
            EXPECT_EQ(u->state(), expected) << what;
            EXPECT_EQ(defaults.value(UM::kLastCheckKey), a.valid ? DefaultValue(clock.now()) : DefaultValue{}) << what;
            // A manual check clears the dismissal whatever the answer, even a failed one; an
            // automatic check leaves it alone.
            EXPECT_EQ(u->dismissedVersion(), manual ? std::nullopt : std::optional(QStringLiteral("1.5"))) << what;
        }
    }
    // Two kinds of check times five answers: one request apiece, with no second try after a
    // failure.
    EXPECT_EQ(server.requests().size(), 10);
}

TEST_F(CheckTest, AFailedCheckKeepsTheLastSuccessfulTime) {
    const Date earlier = clock.now() - 3600s;
    defaults.setValue(UM::kLastCheckKey, earlier);
    server.serve(kManifest, "not json");
    // The manual check comes last, which is why the final state is the error.
    for (bool manual : {false, true}) check(*updates, manual);
    EXPECT_EQ(defaults.value(UM::kLastCheckKey), DefaultValue(earlier));
    EXPECT_EQ(updates->state(), UM::State(UM::Error{UM::kCheckFailedText}));
}

TEST_F(CheckTest, ACheckWhileBusyIsDroppedWithoutATrace) {
    server.serve(kManifest, manifest("1.5"));
    const UM::Release r{QStringLiteral("1.5"), 1};
    for (const UM::State& busy : {UM::State(UM::Downloading{r, 0.5}), UM::State(UM::Verifying{r}),
                                  UM::State(UM::Installing{r}), UM::State(UM::Checking{})}) {
        updates->setState(busy);
        updates->setDismissedVersion(QStringLiteral("1.5"));
        // The spies start after the state and the dismissal are planted, so those changes are not
        // counted.
        QSignalSpy states(updates.get(), &UM::stateChanged);
        QSignalSpy dismissed(updates.get(), &UM::dismissedVersionChanged);
        updates->checkForUpdates(true);
        EXPECT_EQ(states.count(), 0);
        EXPECT_EQ(dismissed.count(), 0);
        EXPECT_EQ(updates->dismissedVersion(), QStringLiteral("1.5"));
    }
    // Lets pending events run first, so that a request left in the queue has a chance to reach the
    // host before the list is found empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CheckTest, ADismissedOfferStaysHiddenForAutomaticChecksOnly) {
    server.serve(kManifest, manifest("1.5"));
    check(*updates, false);
    ASSERT_TRUE(updates->shouldShowBanner());
    updates->setDismissedVersion(QStringLiteral("1.5"));
    check(*updates, false);
    // The dismissal hides the banner but not the result: the state still offers 1.5.
    EXPECT_EQ(updates->state(), UM::State(UM::Available{{QStringLiteral("1.5"), 4096}}));
    EXPECT_FALSE(updates->shouldShowBanner());
    check(*updates, true);
    EXPECT_TRUE(updates->shouldShowBanner());

    server.serve(kManifest, manifest("1.6"));
    for (bool manual : {false, true}) {
        // Set again on every pass, since the manual check clears it. It names 1.5 exactly, so 1.6
        // is shown to both kinds of check.
        updates->setDismissedVersion(QStringLiteral("1.5"));
        check(*updates, manual);
        EXPECT_TRUE(updates->shouldShowBanner()) << manual;
    }
}

TEST_F(CheckTest, TheFirstAutomaticCheckAsksTheServerFifteenSecondsAfterEnabling) {
    server.serve(kManifest, manifest("1.5"));
    updates->configureAutomaticChecks(true);
    sched.advance(14.9);
    EXPECT_EQ(updates->state(), UM::State(UM::Idle{}));
    // 14.9 + 0.1 makes the 15 seconds; the step before shows that nothing starts early.
    sched.advance(0.1);
    EXPECT_EQ(updates->state(), UM::State(UM::Checking{}));
    ASSERT_TRUE(settle([&] { return std::holds_alternative<UM::Available>(updates->state()); }));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, QByteArray("/download/release.json"));
    // The daily timer asks again a day after enabling.
    sched.advance(UM::kCheckInterval - 15s);
    // 15 s have already passed, so this step ends exactly one interval after enabling: the period
    // counts from there, not from the first check.
    EXPECT_EQ(updates->state(), UM::State(UM::Checking{}));
    ASSERT_TRUE(settle([&] { return server.requests().size() == 2; }));
}

TEST_F(CheckTest, DestroyingTheManagerMidCheckAbortsItsRequest) {
    Route stall;
    stall.stall = true;
    server.route(kManifest, stall);
    updates->checkForUpdates(true);
    // Waits for the request as well as the connection, so that the manager is destroyed while an
    // answer is outstanding and not before it has asked.
    ASSERT_TRUE(settle([&] { return server.openConnections() == 1 && server.requests().size() == 1; }));
    updates.reset();
    EXPECT_TRUE(settle([&] { return server.openConnections() == 0; }));
    sched.advance(60s); // the time-out died with the manager
    EXPECT_EQ(sched.pendingCount(), 0u);
}

// An update rolled back by the swap: the version that could not start is kept (stored) and told until
// the user dismisses it or a check finds a newer release; meanwhile that release is offered in the
// settings only, not by the banner.
TEST_F(CheckTest, ARolledBackVersionIsToldUntilDismissedOrANewerReleaseIsFound) {
    // Only a release version newer than the installed 1.4 counts.
    for (const char* refused : {"", "1.5; rm -rf /", "v1.5", "1.4", "1.3.9"}) {
        updates->noteRolledBack(QString::fromLatin1(refused));
        // The first three are not plain version numbers, even where one starts with a newer
        // version; 1.4 equals the installed one and 1.3.9 is below it.
        EXPECT_EQ(updates->rolledBackVersion(), std::nullopt) << refused;
    }
    QSignalSpy told(updates.get(), &UM::rolledBackVersionChanged);
    updates->noteRolledBack(QStringLiteral("1.5"));
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(updates->rollbackNotice(), QStringLiteral("1.5"));

    // Kept across starts, and told over the same release offered again, by any check.
    updates = make();
    // The new manager shares only the stored defaults with the old one, so the version must have
    // come from there.
    EXPECT_EQ(updates->rolledBackVersion(), QStringLiteral("1.5"));
    server.serve(kManifest, manifest("1.5"));
    for (const bool manual : {false, true}) {
        check(*updates, manual);
        ASSERT_EQ(updates->state(), UM::State(UM::Available{UM::Release{QStringLiteral("1.5"), 4096}}));
        EXPECT_EQ(updates->rollbackNotice(), QStringLiteral("1.5"));
        EXPECT_FALSE(updates->shouldShowBanner()) << "the banner pushes the release that could not start";
    }
    // Not over what is more recent: an error, an installation under way.
    updates->setState(UM::Error{QStringLiteral("x")});
    EXPECT_EQ(updates->rollbackNotice(), std::nullopt);
    updates->setState(UM::Downloading{UM::Release{QStringLiteral("1.5"), 4096}, 0.5});
    EXPECT_EQ(updates->rollbackNotice(), std::nullopt);
    updates->setState(UM::Idle{});
    // The notice depends on the state while the version itself stays kept, so going back to Idle
    // brings it out again.
    EXPECT_EQ(updates->rollbackNotice(), QStringLiteral("1.5"));

    // A newer release ends it.
    server.serve(kManifest, manifest("1.6"));
    check(*updates, false);
    EXPECT_EQ(updates->rolledBackVersion(), std::nullopt);
    EXPECT_TRUE(updates->shouldShowBanner());
    EXPECT_EQ(defaults.value(UM::kRolledBackKey), DefaultValue());

    // So does dismissing it, which also keeps the banner quiet about that version for this run.
    updates->noteRolledBack(QStringLiteral("1.6"));
    updates->dismissRolledBack();
    EXPECT_EQ(updates->rolledBackVersion(), std::nullopt);
    EXPECT_EQ(defaults.value(UM::kRolledBackKey), DefaultValue());
    // The state is still the offer of 1.6 from the check above, so there is a banner to hide here.
    EXPECT_FALSE(updates->shouldShowBanner());
    EXPECT_EQ(make()->rolledBackVersion(), std::nullopt);

    // A stored version the installed one has caught up with is dropped at start.
    defaults.setValue(UM::kRolledBackKey, QStringLiteral("1.4"));
    // Building the manager is what clears the key, so this has to come before the look at the
    // stored value.
    EXPECT_EQ(make()->rolledBackVersion(), std::nullopt);
    EXPECT_EQ(defaults.value(UM::kRolledBackKey), DefaultValue());
}
