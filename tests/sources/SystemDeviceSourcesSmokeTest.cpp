// The monitors on this machine's real device sources: starting and stopping works, whatever exists here.
#include "sources/InputActivityMonitor.h"
#include "sources/LidMonitor.h"
#include "sources/PowerMonitor.h"
#include "sources/SpeakerGuard.h"
#include "sources/USBMonitor.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

// The monitors run on their default or null-source setup, so nothing here may depend on a lid
// sensor, battery or sound server being present.
TEST(SystemDeviceSources, StartAndStopTwice) {
    ManualClock clock;
    ManualScheduler sched(clock);
    LidMonitor lid(nullptr, clock, sched);
    InputActivityMonitor input(nullptr, clock, sched);
    PowerMonitor power;
    USBMonitor usb(nullptr, clock);
    SpeakerGuard speaker;
    // The second round starts the same objects again, so a stop that leaves something behind shows
    // up.
    for (int round = 0; round < 2; ++round) {
        lid.start();
        input.start();
        power.start();
        usb.start();
        speaker.start();
        // Only these two are expected to run on any machine; the other three are checked after
        // stop alone, as their start may fail here.
        EXPECT_TRUE(lid.isRunning());
        EXPECT_TRUE(input.isRunning());
        sched.advance(4.0);
        QCoreApplication::processEvents(); // lets the sound server connection fail or succeed
        lid.stop();
        input.stop();
        power.stop();
        usb.stop();
        speaker.stop();
        EXPECT_FALSE(lid.isRunning());
        EXPECT_FALSE(power.isRunning());
        EXPECT_FALSE(usb.isRunning());
        EXPECT_FALSE(speaker.isListening());
        // The lid and input monitors share this scheduler, so zero means neither left a timer
        // behind.
        EXPECT_EQ(sched.pendingCount(), 0u);
    }
}
