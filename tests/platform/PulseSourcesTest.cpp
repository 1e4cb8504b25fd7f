// The microphone source and the default-output source against a real PulseAudio server of the test's
// own: recording streams are reported by the recording process's identity, a recording of an output's
// monitor is not, and both sources come back after the server is killed and started again.
#include "platform/linux/PulseAudioOutputSource.h"
#include "platform/linux/sensorlog/MicrophoneStreams.h"
#include "support/ManualClock.h"
#include "support/PulseServer.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class RealServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no sound server could start: " << server.why().toStdString();
        ASSERT_TRUE(load());
    }
    bool load() {
        return server.pactl({"load-module", "module-null-source", "source_name=mic0"})
            && server.pactl({"load-module", "module-null-sink", "sink_name=out0"});
    }
    SensorUser userOf(const QProcess& p) {
        const auto id = identifyProcess("/proc", pid_t(p.processId()), DesktopExecIndex::shared());
        return id ? SensorUser{id->appId, id->appId} : SensorUser{};
    }
    static void end(QProcess& p) {
        p.terminate();
        p.waitForFinished(5000);
    }

    PulseServer server;
    ManualClock clock;
    ManualScheduler sched{clock};
};

} // namespace

TEST_F(RealServer, MicrophoneStreamsReportTheRecorderButNotAMonitorRecording) {
    MicrophoneStreams mic(sched);
    std::optional<QList<SensorUser>> users;
    mic.onChange = [&](const QList<SensorUser>& u) { users = u; };
    mic.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return users.has_value(); }, 30000));
    EXPECT_EQ(*users, QList<SensorUser>{});

    // Recording what is played is not microphone use.
    auto monitor = server.record("out0.monitor");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.pactl({"list", "short", "source-outputs"}).value_or("").count('\n') == 1; }, 30000));
    auto recorder = server.record("mic0");
    const SensorUser expected = userOf(*recorder);
    ASSERT_FALSE(expected.appId.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return users == QList<SensorUser>{expected}; }, 30000)) << users->size();

    end(*recorder);
    // The monitor recording still runs, and nothing is reported.
    EXPECT_TRUE(QTest::qWaitFor([&] { return users == QList<SensorUser>{}; }, 30000));
    EXPECT_EQ(monitor->state(), QProcess::Running);
    end(*monitor);
}

TEST_F(RealServer, MicrophoneStreamsReconnectAfterTheServerRestarts) {
    MicrophoneStreams mic(sched);
    std::optional<QList<SensorUser>> users;
    mic.onChange = [&](const QList<SensorUser>& u) { users = u; };
    mic.start();
    auto recorder = server.record("mic0");
    const SensorUser expected = userOf(*recorder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return users == QList<SensorUser>{expected}; }, 30000));

    server.kill();
    // Nobody records through a server that is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return users == QList<SensorUser>{}; }, 30000));
    end(*recorder);
    EXPECT_EQ(mic.connection().ready(), nullptr);

    // An attempt while the server is still down fails and the next waits longer.
    sched.advance(PulseConnection::kFirstDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mic.connection().retryDelay() == 4 * PulseConnection::kFirstDelay; }, 30000)) << mic.connection().retryDelay().count() << " pending " << sched.pendingCount();

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(load());
    sched.advance(2 * PulseConnection::kFirstDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mic.connection().ready() != nullptr; }, 30000));
    EXPECT_EQ(mic.connection().retryDelay(), PulseConnection::kFirstDelay);
    auto again = server.record("mic0");
    const SensorUser second = userOf(*again);
    EXPECT_TRUE(QTest::qWaitFor([&] { return users == QList<SensorUser>{second}; }, 30000));
    end(*again);
}

TEST_F(RealServer, DefaultOutputComesBackAndAPendingMuteFailsWhenTheServerGoes) {
    PulseAudioOutputSource output(sched);
    int changes = 0;
    ASSERT_TRUE(output.addListener([&] { ++changes; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.defaultOutputDevice() != 0; }, 30000));
    const AudioDeviceId device = output.defaultOutputDevice();

    // A mute the stopped server never answers ends as a failure when the server dies.
    server.pause(true);
    std::optional<bool> muted;
    output.mute(device, [&](bool ok) { muted = ok; });
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(); // the request goes out
    EXPECT_FALSE(muted.has_value());
    server.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return muted.has_value(); }, 30000));
    EXPECT_FALSE(*muted);
    EXPECT_EQ(output.defaultOutputDevice(), 0u);

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(load());
    sched.advance(PulseConnection::kFirstDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.defaultOutputDevice() != 0; }, 30000));
    std::optional<bool> second;
    output.mute(output.defaultOutputDevice(), [&](bool ok) { second = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 30000));
    EXPECT_TRUE(*second);
    EXPECT_TRUE(server.pactl({"get-sink-mute", "out0"}).value_or("").contains("yes"));

    // Removing the listener ends the retries.
    output.removeListener();
    server.kill();
    EXPECT_EQ(sched.pendingCount(), 0u);
}
