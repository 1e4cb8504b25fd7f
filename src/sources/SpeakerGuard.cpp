#include "sources/SpeakerGuard.h"

#include "platform/linux/PulseAudioOutputSource.h"

#include <QtGlobal>

namespace kv {

SpeakerGuard::SpeakerGuard(std::unique_ptr<AudioOutputSource> source)
    : source_(source ? std::move(source) : std::make_unique<PulseAudioOutputSource>()) {}

SpeakerGuard::~SpeakerGuard() { stop(); }

void SpeakerGuard::start() {
    if (listening_) return;
    remember(source_->defaultOutputDevice());
    listening_ = source_->addListener([this] { changed(); });
}

void SpeakerGuard::stop() {
    if (!listening_) return;
    source_->removeListener();
    listening_ = false;
    remember(0);
}

void SpeakerGuard::remember(AudioDeviceId device) {
    lastDevice_ = device;
    // Asked now, while the device is there: a sink that goes away is forgotten by the sound server,
    // and one made again under a new index must not look like a switch from an external device.
    lastBuiltIn_ = device != 0 && source_->isBuiltIn(device);
}

void SpeakerGuard::changed() {
    const AudioDeviceId now = source_->defaultOutputDevice();
    // The output may pass through "no device" on its way from headphones to the speakers: the last
    // device seen is kept across that gap so the fallback to the speakers is still caught.
    if (now == 0) return;
    if (now == lastDevice_) return;
    const AudioDeviceId last = lastDevice_;
    const bool lastBuiltIn = lastBuiltIn_;
    remember(now);
    if (last != 0 && lastBuiltIn_ && !lastBuiltIn) {
        source_->mute(now, [](bool ok) {
            if (!ok) qWarning("Kestravine could not mute the built-in output.");
        });
    }
}

} // namespace kv
