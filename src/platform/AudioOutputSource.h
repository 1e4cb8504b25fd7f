#pragma once
// The system's default audio output device: which one it is, whether it is built in, and muting it.
#include <cstdint>
#include <functional>

namespace kv {

// Names an output device; 0 names none.
using AudioDeviceId = std::uint32_t;

class AudioOutputSource {
public:
    virtual ~AudioOutputSource() = default;

    // The current default output device; 0 when none is known.
    virtual AudioDeviceId defaultOutputDevice() = 0;
    // Whether the device is built in; false when it cannot be told.
    virtual bool isBuiltIn(AudioDeviceId device) = 0;
    // Mutes the device; `done` runs on the main thread with whether that worked.
    virtual void mute(AudioDeviceId device, std::function<void(bool ok)> done) = 0;
    // Calls `onChange` on the main thread whenever the default output may have changed.
    // False when the listener cannot be registered.
    virtual bool addListener(std::function<void()> onChange) = 0;
    virtual void removeListener() = 0;
};

} // namespace kv
