/*
 * Follows the sound server's default sink and mutes sinks on request. addListener opens the
 * connection; once it is ready, and on later server events, a query reads the server's default
 * name and then the sink list, and the listener runs if the default id changed. Losing the
 * connection resets the id to 0 and fails pending mutes. Queries and mutes need an open
 * connection, so a mute before addListener reports false.
 */
#pragma once
// The default output through libpulse (PulseAudio or PipeWire's Pulse server) on the main loop.
#include "platform/AudioOutputSource.h"
#include "platform/linux/PulseConnection.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <pulse/pulseaudio.h>

namespace kv {

class PulseAudioOutputSource final : public AudioOutputSource {
public:
    explicit PulseAudioOutputSource(Scheduler& scheduler = Scheduler::main());
    ~PulseAudioOutputSource() override;
    // Not copyable, since libpulse callbacks and pending requests hold this object's address.
    PulseAudioOutputSource(const PulseAudioOutputSource&) = delete;
    PulseAudioOutputSource& operator=(const PulseAudioOutputSource&) = delete;

    // The default output is learnt asynchronously after the listener is added: 0 until then.
    AudioDeviceId defaultOutputDevice() override { return default_; }
    bool isBuiltIn(AudioDeviceId device) override;
    void mute(AudioDeviceId device, std::function<void(bool ok)> done) override;
    bool addListener(std::function<void()> onChange) override;
    void removeListener() override;

private:
    struct Sink {
        QString name;
        bool builtIn = false;
    };
    // The id lets onMuted find its owner entry in mutes_.
    struct MuteRequest {
        PulseAudioOutputSource* self;
        std::uint64_t id;
        std::function<void(bool)> done;
    };

    void connected(pa_context* c);
    void lost();
    void forget();
    void refresh();
    void refreshed();

    static void onEvent(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void onServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void onSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void onMuted(pa_context* c, int success, void* request);

    PulseConnection connection_;
    std::function<void()> listener_;
    QString defaultName_;
    std::map<std::uint32_t, Sink> sinks_;   // by server index
    std::map<std::uint32_t, Sink> reading_; // being listed
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    // Sink index plus one, or 0 when no default is known.
    AudioDeviceId default_ = 0;
    // Owns the requests whose addresses libpulse holds until their callback.
    std::map<std::uint64_t, std::unique_ptr<MuteRequest>> mutes_;
    std::uint64_t nextMute_ = 1;
};

} // namespace kv
