// The views' questions to the model, quitting an app and the input permission.
#include "ModelFixture.h"

#include "core/QuitRequest.h"

namespace kv::test {
namespace {

// The base constructor has already built the model, so starting it here lets each test report
// right away. InputAccessTest derives from ModelFixture instead, because it has to set the input
// double before the model starts.
class ModelRequestsTest : public ModelFixture {
protected:
    ModelRequestsTest() { model->start(); }
};

// Each report is a whole snapshot, so keys still in use are repeated or their sessions would end.
// Sensors are expected in a fixed order whatever started first, while apps follow their first use:
// com.second at 0 s, com.first at 1 s, com.third at 2 s.
TEST_F(ModelRequestsTest, LiveUseGroupedBySensorAndApp) {
    EXPECT_TRUE(model->activeSensors().empty());
    EXPECT_TRUE(model->appsInUse().isEmpty());
    EXPECT_FALSE(model->firstUse(Sensor::camera));

    report({key(Sensor::screen, "com.second")});
    sched.advance(1.0);
    report({key(Sensor::screen, "com.second"), key(Sensor::camera, "com.first")});
    sched.advance(1.0);
    report({key(Sensor::screen, "com.second"), key(Sensor::camera, "com.first"), key(Sensor::mic, "com.first"),
            key(Sensor::camera, "com.third")});

    EXPECT_EQ(model->activeSensors(), (std::vector<Sensor>{Sensor::mic, Sensor::camera, Sensor::screen}));
    const QList<AppModel::AppUse> apps = model->appsInUse();
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0], (AppModel::AppUse{"com.second", "Name of com.second", {Sensor::screen}, at(0)}));
    // The start stays at 1 s, when the camera came on, although the microphone joined at 2 s.
    EXPECT_EQ(apps[1], (AppModel::AppUse{"com.first", "Name of com.first", {Sensor::mic, Sensor::camera}, at(1)}));
    EXPECT_EQ(apps[2].bundleID, "com.third");

    const auto camera = model->firstUse(Sensor::camera);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->key.bundleID, "com.first");
    EXPECT_FALSE(model->firstUse(Sensor::location));
}

// Both sessions start at the same moment, and the keys pass through a QSet, so the order written
// in the report cannot decide the result.
TEST_F(ModelRequestsTest, FirstUseTieGoesToTheEarlierSession) {
    report({key(Sensor::camera, "com.b"), key(Sensor::camera, "com.a")});
    EXPECT_EQ(model->firstUse(Sensor::camera)->key.bundleID, "com.a");
}

struct QuitCase {
    const char* name;
    std::vector<RunningProcess> running;
    std::set<pid_t> refusing;
    // An empty optional means the request went through; otherwise it holds the sentence to show.
    std::optional<QString> answer;
    // Compared in order, and includes processes that refuse.
    std::vector<pid_t> signalled;
};

class QuitTest : public ModelRequestsTest, public ::testing::WithParamInterface<QuitCase> {};

// A refusal must not cut the round short: with 100 refusing, 101 is still signalled and the answer
// is kQuitDeclined. The test's own pid is never signalled, even when its identifier matches.
TEST_P(QuitTest, AnswersWithNothingOrOneOfTwoSentences) {
    const QuitCase c = GetParam();
    processes.processes = c.running;
    processes.refusing = c.refusing;
    EXPECT_EQ(model->requestQuitApp(QStringLiteral("org.app")), c.answer) << c.name;
    EXPECT_EQ(processes.signalled, c.signalled) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitTest,
    ::testing::Values(
        QuitCase{"noneRunning", {{100, "org.other", {}, 1}}, {}, kQuitUnavailable, {}},
        QuitCase{"onlyThisProcess", {{getpid(), "org.app", {}, 1}}, {}, kQuitUnavailable, {}},
        QuitCase{"bothAsked", {{100, "org.app", {}, 1}, {101, "org.app", {}, 1}}, {}, std::nullopt, {100, 101}},
        QuitCase{"firstDeclines", {{100, "org.app", {}, 1}, {101, "org.app", {}, 1}}, {100}, kQuitDeclined,
                 {100, 101}},
        QuitCase{"exactIdentifierOnly", {{100, "org.app.helper", {}, 1}, {101, "org.App", {}, 1}}, {},
                 kQuitUnavailable, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AccessCase {
    const char* name;
    bool before;          // permission when the model started
    bool grantOnRequest;
    bool inputRunning;
    bool granted;         // published afterwards
    QStringList inputCalls;
    int pageOpened;
};

class InputAccessTest : public ModelFixture, public ::testing::WithParamInterface<AccessCase> {};

// Access is set before the start so the model begins with the old permission. A permission gained
// while input watching runs needs a second start, one already held does not, and only a continued
// denial opens the settings page.
TEST_P(InputAccessTest, RequestAsksRereadsAndOpensTheSettingsPageWhenStillDenied) {
    const AccessCase c = GetParam();
    input->access = c.before;
    input->grantOnRequest = c.grantOnRequest;
    model->start();
    // Locking the session is what sets input watching going.
    if (c.inputRunning) system->lock();
    // Drops the calls made by the start and the lock, leaving those the request causes.
    log.calls.clear();
    model->requestInputAccess();
    EXPECT_EQ(model->inputAccessGranted(), c.granted) << c.name;
    EXPECT_EQ(log.of("input"), c.inputCalls) << c.name;
    EXPECT_EQ(settingsPageOpened, c.pageOpened) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputAccessTest,
    ::testing::Values(
        AccessCase{"alreadyGrantedWhileRunning", true, false, true, true, {"input.requestAccess"}, 0},
        AccessCase{"grantedNowWhileRunning", false, true, true, true, {"input.requestAccess", "input.start"}, 0},
        AccessCase{"grantedNowNotRunning", false, true, false, true, {"input.requestAccess"}, 0},
        AccessCase{"stillDenied", false, false, true, false, {"input.requestAccess"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
