#include "sources/SpeakerGuard.h"

#include "platform/linux/PulseAudioOutputSource.h"

#include <QtGlobal>

namespace kv {

SpeakerGuard::SpeakerGuard(std::unique_ptr<AudioOutputSource> source)
    : source_(source ? std::move(source) : std::make_unique<PulseAudioOutputSource>()) {}

SpeakerGuard::~SpeakerGuard() { stop(); }

void SpeakerGuard::start() {
    if (listening_) return;
    lastDevice_ = source_->defaultOutputDevice();
    listening_ = source_->addListener([this] { changed(); });
}

void SpeakerGuard::stop() {
    if (!listening_) return;
    source_->removeListener();
    listening_ = false;
    lastDevice_ = 0;
}

void SpeakerGuard::changed() {
    const AudioDeviceId now = source_->defaultOutputDevice();
    // The output may pass through "no device" on its way from headphones to the speakers: the last
    // device seen is kept across that gap so the fallback to the speakers is still caught.
    if (now == 0) return;
    if (now != lastDevice_ && lastDevice_ != 0 && source_->isBuiltIn(now) && !source_->isBuiltIn(lastDevice_)) {
        source_->mute(now, [](bool ok) {
            if (!ok) qWarning("Kestravine could not mute the built-in output.");
        });
    }
    lastDevice_ = now;
}

} // namespace kv
