#pragma once
// A sound player that counts the times it was asked to play.
#include "platform/SoundPlayer.h"

namespace kv::test {

class FakeSoundPlayer final : public SoundPlayer {
public:
    void play() override { ++plays; }
    int plays = 0;
};

} // namespace kv::test
