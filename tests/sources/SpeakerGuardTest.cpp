/*
 * Checks when the guard mutes the default output, with a fake source that records mutes and
 * listener calls in place of a sound server. A test sets the fake's current device, starts the
 * guard and then moves the default with switchTo(). The device present at start() is the baseline
 * for the first switch, so it has to be set beforehand. A mute is due only when the default moves
 * from a known external device to a built-in one.
 */
#include "sources/SpeakerGuard.h"
#include "sources/WarningCapture.h"
#include "support/FakeAudioOutputSource.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

constexpr AudioDeviceId kSpeakers = 1, kHeadphones = 7, kUsbDac = 9, kOtherBuiltIn = 2;

struct Guard {
    FakeAudioOutputSource* source;
    SpeakerGuard guard;
    Guard() : Guard(std::make_unique<FakeAudioOutputSource>()) {}
    // The raw pointer is taken before ownership moves into the guard, which relies on source being
    // declared first. It lets a test steer and inspect the fake while the guard owns it.
    explicit Guard(std::unique_ptr<FakeAudioOutputSource> s) : source(s.get()), guard(std::move(s)) {
        source->builtIn = {kSpeakers, kOtherBuiltIn};
    }
};

} // namespace

TEST(SpeakerGuard, SwitchTable) {
    struct Case {
        const char* name;
        AudioDeviceId from, to;
        bool fromStillPresent;
        bool mutes;
    };
    const std::vector<Case> cases{
        {"headphones unplugged, speakers take over", kHeadphones, kSpeakers, false, true},
        {"from an external device still present", kUsbDac, kSpeakers, true, true},
        {"speakers to headphones", kSpeakers, kHeadphones, true, false},
        {"between external devices", kHeadphones, kUsbDac, true, false},
        {"between built-in devices", kOtherBuiltIn, kSpeakers, true, false},
        {"from none", 0, kSpeakers, false, false},
        {"unchanged", kSpeakers, kSpeakers, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guard g;
        g.source->current = c.from;
        g.guard.start();
        g.source->switchTo(c.to);
        // Comparing the whole list also catches a second mute or a mute of the wrong device. Id 0
        // stands for no device, and coming from it mutes nothing.
        EXPECT_EQ(g.source->muted, c.mutes ? std::vector<AudioDeviceId>{c.to} : std::vector<AudioDeviceId>{});
    }
}

TEST(SpeakerGuard, MutesOnceAndFollowsEveryChange) {
    Guard g;
    g.source->current = kHeadphones;
    g.guard.start();
    g.source->switchTo(kSpeakers);
    g.source->switchTo(kSpeakers); // a notification without a change
    g.source->switchTo(kHeadphones);
    g.source->switchTo(kSpeakers); // back again: muted again
    // One mute for each arrival from the headphones. The repeated notification adds none.
    EXPECT_EQ(g.source->muted, (std::vector<AudioDeviceId>{kSpeakers, kSpeakers}));
}

// The default output may pass through "no device" (a card-profile change, a resume). The sound
// server forgets a sink that went away, so whether the last device was built in is known only from
// when it was seen.
TEST(SpeakerGuard, AGapWithoutDefaultOutputKeepsWhatTheLastDeviceWas) {
    constexpr AudioDeviceId kSpeakersAgain = 11; // the same speakers made again under a new index
    const struct {
        const char* name;
        AudioDeviceId before;
        bool mutes;
    } cases[] = {
        {"headphones, gap, speakers: muted", kHeadphones, true},
        {"speakers, gap, speakers under a new index: left alone", kSpeakers, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guard g;
        g.source->current = c.before;
        g.guard.start();
        g.source->switchTo(0);
        // The source would now call the old index 1 external. A guard that asked only at this
        // point would see a move from external to built-in and mute device 11, so the answer must
        // be kept from when the device was seen.
        g.source->builtIn = {kSpeakersAgain, kOtherBuiltIn}; // the old index is gone and forgotten
        g.source->switchTo(kSpeakersAgain);
        EXPECT_EQ(g.source->muted, c.mutes ? std::vector<AudioDeviceId>{kSpeakersAgain} : std::vector<AudioDeviceId>{});
    }
}

TEST(SpeakerGuard, IdleGuardDoesNothingAndStartIsOnce) {
    Guard g;
    g.source->current = kSpeakers; // already the default when turned on
    g.guard.start();
    g.guard.start();
    // A second start() must not register again, or each change would be handled twice.
    EXPECT_EQ(g.source->listenerAdds, 1);
    EXPECT_TRUE(g.source->muted.empty());

    g.source->switchTo(kHeadphones);
    g.guard.stop();
    g.guard.stop();
    EXPECT_EQ(g.source->listenerRemoves, 1);
    g.source->switchTo(kSpeakers); // turned off: nothing
    // The last device seen before stop() was the headphones. start() has to read the current
    // default afresh, as a remembered one would make this look like a switch to the speakers.
    g.guard.start();               // starts from the speakers: nothing
    EXPECT_TRUE(g.source->muted.empty());
}

TEST(SpeakerGuard, FailedRegistrationStaysIdleAndALaterStartRetries) {
    Guard g;
    g.source->canListen = false;
    g.guard.start();
    EXPECT_FALSE(g.guard.isListening());
    g.source->canListen = true;
    g.guard.start();
    EXPECT_TRUE(g.guard.isListening());
    // The fake counts attempts, so the refused registration is included.
    EXPECT_EQ(g.source->listenerAdds, 2);
}

TEST(SpeakerGuard, LogsTheFixedLineWhenMutingFails) {
    WarningCapture warnings;
    Guard g;
    g.source->muteWorks = false;
    g.source->current = kHeadphones;
    g.guard.start();
    g.source->switchTo(kSpeakers);
    // The default hasn't changed, so the failed mute is not tried again and the line is logged
    // once.
    g.source->switchTo(kSpeakers);
    EXPECT_EQ(warnings.lines(), QStringList{QStringLiteral("Kestravine could not mute the built-in output.")});
}
