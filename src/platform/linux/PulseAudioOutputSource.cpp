// glib's headers come first: Qt's keyword macros must not reach them.
#include <pulse/glib-mainloop.h>

#include "platform/linux/PulseAudioOutputSource.h"

#include "platform/linux/BuiltInOutput.h"

namespace kv {

namespace {

QString prop(const pa_proplist* p, const char* key) {
    const char* v = p ? pa_proplist_gets(p, key) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

PulseAudioOutputSource::PulseAudioOutputSource() = default;

PulseAudioOutputSource::~PulseAudioOutputSource() { disconnect(); }

bool PulseAudioOutputSource::isBuiltIn(AudioDeviceId device) {
    if (device == 0) return false;
    auto it = sinks_.find(device - 1);
    return it != sinks_.end() && it->second.builtIn;
}

void PulseAudioOutputSource::mute(AudioDeviceId device, std::function<void(bool)> done) {
    if (!context_ || device == 0 || pa_context_get_state(context_) != PA_CONTEXT_READY) {
        done(false);
        return;
    }
    const std::uint64_t id = nextMute_++;
    auto request = std::make_unique<MuteRequest>(MuteRequest{this, id, std::move(done)});
    pa_operation* op = pa_context_set_sink_mute_by_index(context_, device - 1, 1, &onMuted, request.get());
    if (!op) {
        request->done(false);
        return;
    }
    pa_operation_unref(op);
    mutes_.emplace(id, std::move(request));
}

void PulseAudioOutputSource::onMuted(pa_context*, int success, void* data) {
    auto* request = static_cast<MuteRequest*>(data);
    PulseAudioOutputSource* self = request->self;
    auto it = self->mutes_.find(request->id);
    if (it == self->mutes_.end()) return;
    std::unique_ptr<MuteRequest> owned = std::move(it->second);
    self->mutes_.erase(it);
    owned->done(success != 0);
}

bool PulseAudioOutputSource::addListener(std::function<void()> onChange) {
    disconnect();
    loop_ = pa_glib_mainloop_new(nullptr); // the default main context, which Qt's event loop runs
    if (!loop_) return false;
    context_ = pa_context_new(pa_glib_mainloop_get_api(loop_), "Kestravine");
    if (!context_) {
        disconnect();
        return false;
    }
    pa_context_set_state_callback(context_, &onState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return false;
    }
    listener_ = std::move(onChange);
    return true;
}

void PulseAudioOutputSource::removeListener() { disconnect(); }

void PulseAudioOutputSource::disconnect() {
    if (context_) {
        // Disconnecting cancels every pending operation: none of their callbacks runs afterwards.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) pa_glib_mainloop_free(loop_);
    loop_ = nullptr;
    listener_ = nullptr;
    mutes_.clear();
    sinks_.clear();
    reading_.clear();
    defaultName_.clear();
    refreshing_ = refreshAgain_ = false;
    default_ = 0;
}

void PulseAudioOutputSource::onState(pa_context* c, void* data) {
    auto* self = static_cast<PulseAudioOutputSource*>(data);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(c, &onEvent, self);
        if (pa_operation* op = pa_context_subscribe(
                c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
            pa_operation_unref(op);
        self->refresh();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away: no default output is known any more.
        self->sinks_.clear();
        if (self->default_ != 0) {
            self->default_ = 0;
            if (self->listener_) self->listener_();
        }
        break;
    default: break;
    }
}

void PulseAudioOutputSource::onEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* data) {
    static_cast<PulseAudioOutputSource*>(data)->refresh();
}

void PulseAudioOutputSource::refresh() {
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    pa_operation* op = pa_context_get_server_info(context_, &onServerInfo, this);
    if (!op) return;
    pa_operation_unref(op);
    refreshing_ = true;
}

void PulseAudioOutputSource::onServerInfo(pa_context* c, const pa_server_info* info, void* data) {
    auto* self = static_cast<PulseAudioOutputSource*>(data);
    self->defaultName_ = info && info->default_sink_name ? QString::fromUtf8(info->default_sink_name) : QString();
    self->reading_.clear();
    pa_operation* op = pa_context_get_sink_info_list(c, &onSinkInfo, self);
    if (!op) {
        self->refreshing_ = false;
        return;
    }
    pa_operation_unref(op);
}

void PulseAudioOutputSource::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* self = static_cast<PulseAudioOutputSource*>(data);
    if (eol) {
        self->refreshed();
        return;
    }
    if (!info) return;
    OutputTraits traits;
    traits.name = QString::fromUtf8(info->name ? info->name : "");
    traits.activePort = info->active_port && info->active_port->name ? QString::fromUtf8(info->active_port->name) : QString();
    traits.formFactor = prop(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
    traits.bus = prop(info->proplist, PA_PROP_DEVICE_BUS);
    traits.api = prop(info->proplist, PA_PROP_DEVICE_API);
    traits.profile = prop(info->proplist, PA_PROP_DEVICE_PROFILE_NAME);
    self->reading_[info->index] = Sink{traits.name, isBuiltInOutput(traits)};
}

void PulseAudioOutputSource::refreshed() {
    sinks_ = std::move(reading_);
    reading_.clear();
    AudioDeviceId current = 0;
    for (const auto& [index, sink] : sinks_)
        if (sink.name == defaultName_) current = index + 1;
    refreshing_ = false;
    const bool changed = current != default_;
    default_ = current;
    if (refreshAgain_) {
        refreshAgain_ = false;
        refresh();
    }
    if (changed && listener_) listener_();
}

} // namespace kv
