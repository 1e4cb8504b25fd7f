#pragma once
// One short system sound, played on demand. Playing never blocks and never fails loudly: a sound
// that is missing, or a machine without a player, simply stays silent.
#include <memory>

namespace kv {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the sound unless it is still playing from an earlier call.
    virtual void play() = 0;

    // The sound of a saved screenshot on this machine.
    static std::unique_ptr<SoundPlayer> screenshot();
};

} // namespace kv
