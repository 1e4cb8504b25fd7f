#pragma once
// Output devices and a default output moved by the test; mutes are recorded.
#include "platform/AudioOutputSource.h"

#include <set>
#include <vector>

namespace kv::test {

class FakeAudioOutputSource final : public AudioOutputSource {
public:
    AudioDeviceId current = 0;
    std::set<AudioDeviceId> builtIn; // devices that are built in and still present
    bool canListen = true;
    bool muteWorks = true;
    std::vector<AudioDeviceId> muted;
    int listenerAdds = 0, listenerRemoves = 0;

    AudioDeviceId defaultOutputDevice() override { return current; }
    bool isBuiltIn(AudioDeviceId device) override { return builtIn.count(device) != 0; }
    void mute(AudioDeviceId device, std::function<void(bool ok)> done) override {
        if (muteWorks) muted.push_back(device);
        done(muteWorks);
    }
    bool addListener(std::function<void()> onChange) override {
        ++listenerAdds;
        if (!canListen) return false;
        onChange_ = std::move(onChange);
        return true;
    }
    void removeListener() override {
        ++listenerRemoves;
        onChange_ = nullptr;
    }

    // The default output becomes `device`, and listeners hear of it.
    void switchTo(AudioDeviceId device) {
        current = device;
        if (onChange_) onChange_();
    }

private:
    std::function<void()> onChange_;
};

} // namespace kv::test
