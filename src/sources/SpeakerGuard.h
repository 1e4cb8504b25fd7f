#pragma once
// Mutes the built-in output when the default output falls back to it from another device.
#include "platform/AudioOutputSource.h"

#include <memory>

namespace kv {

class SpeakerGuard {
public:
    // Without a source the sound server's default output is watched.
    explicit SpeakerGuard(std::unique_ptr<AudioOutputSource> source = nullptr);
    ~SpeakerGuard();
    SpeakerGuard(const SpeakerGuard&) = delete;
    SpeakerGuard& operator=(const SpeakerGuard&) = delete;

    // Begins watching; nothing happens while already listening.
    void start();
    // Ends watching; nothing happens while not listening.
    void stop();

    bool isListening() const { return listening_; }

private:
    void changed();
    // Stores the device last seen and whether it is built in.
    void remember(AudioDeviceId device);

    std::unique_ptr<AudioOutputSource> source_;
    AudioDeviceId lastDevice_ = 0;
    bool lastBuiltIn_ = false;
    bool listening_ = false;
};

} // namespace kv
