// The speaker guard on the real default-output source against a real PulseAudio server: it keeps
// guarding after the server is killed and started again, and a mute the dying server never answered is
// reported with the fixed log line.
#include "WarningCapture.h"
#include "platform/linux/PulseAudioOutputSource.h"
#include "sources/SpeakerGuard.h"
#include "support/ManualClock.h"
#include "support/PulseServer.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// The real source; stops the server just before passing on a mute when asked to, so that the mute is
// still pending when the server dies.
class StallingSource final : public AudioOutputSource {
public:
    StallingSource(PulseServer& server, Scheduler& sched) : server_(server), real(sched) {}
    AudioDeviceId defaultOutputDevice() override { return real.defaultOutputDevice(); }
    bool isBuiltIn(AudioDeviceId d) override { return real.isBuiltIn(d); }
    void mute(AudioDeviceId d, std::function<void(bool)> done) override {
        ++mutes;
        if (stallNextMute) server_.pause(true);
        stallNextMute = false;
        real.mute(d, std::move(done));
    }
    bool addListener(std::function<void()> f) override { return real.addListener(std::move(f)); }
    void removeListener() override { real.removeListener(); }

    PulseServer& server_;
    PulseAudioOutputSource real;
    bool stallNextMute = false;
    int mutes = 0;
};

bool loadOutputs(PulseServer& server) {
    return server.pactl({"load-module", "module-null-sink", "sink_name=phones"})
        && server.pactl({"load-module", "module-null-sink", "sink_name=speakers", "sink_properties=device.form_factor=internal"})
        && server.pactl({"set-default-sink", "phones"});
}

} // namespace

TEST(SpeakerGuardOnAServer, KeepsGuardingAcrossARestartAndReportsTheMuteTheServerDroppedWith) {
    PulseServer server;
    if (!server.start()) GTEST_SKIP() << "no sound server could start: " << server.why().toStdString();
    ASSERT_TRUE(loadOutputs(server));
    ManualClock clock;
    ManualScheduler sched(clock);
    auto owned = std::make_unique<StallingSource>(server, sched);
    StallingSource& source = *owned;
    SpeakerGuard guard(std::move(owned));
    WarningCapture warnings;

    guard.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.defaultOutputDevice() != 0; }, 30000));
    source.stallNextMute = true;
    ASSERT_TRUE(server.pactl({"set-default-sink", "speakers"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.mutes == 1; }, 30000));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.lines().isEmpty());
    server.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.lines().isEmpty(); }, 30000));
    EXPECT_EQ(warnings.lines(), QStringList{"Kestravine could not mute the built-in output."});
    EXPECT_TRUE(guard.isListening());

    // The server comes back: the guard hears the default output again and mutes the speakers.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(loadOutputs(server));
    sched.advance(PulseConnection::kFirstDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.defaultOutputDevice() != 0 && !source.isBuiltIn(source.defaultOutputDevice()); }, 30000));
    ASSERT_TRUE(server.pactl({"set-default-sink", "speakers"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.pactl({"get-sink-mute", "speakers"}).value_or("").contains("yes"); }, 30000));
    EXPECT_EQ(source.mutes, 2);
    EXPECT_EQ(warnings.lines().size(), 1);
    guard.stop();
}
