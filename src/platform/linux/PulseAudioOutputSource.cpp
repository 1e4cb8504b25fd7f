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

PulseAudioOutputSource::PulseAudioOutputSource(Scheduler& scheduler) : connection_(scheduler) {}

// Closing the connection here keeps libpulse from calling back into a destroyed object.
PulseAudioOutputSource::~PulseAudioOutputSource() { removeListener(); }

bool PulseAudioOutputSource::isBuiltIn(AudioDeviceId device) {
    // A device id is the server's sink index plus one, because index 0 is valid while id 0 means
    // no device.
    if (device == 0) return false;
    auto it = sinks_.find(device - 1);
    return it != sinks_.end() && it->second.builtIn;
}

// When the request cannot be sent, done runs with false before this returns; otherwise it runs
// later from onMuted or lost. removeListener drops a pending request without calling it.
void PulseAudioOutputSource::mute(AudioDeviceId device, std::function<void(bool)> done) {
    pa_context* context = connection_.ready();
    if (!context || device == 0) {
        done(false);
        return;
    }
    const std::uint64_t id = nextMute_++;
    auto request = std::make_unique<MuteRequest>(MuteRequest{this, id, std::move(done)});
    // libpulse gets a plain pointer; the request stays owned here and moves into mutes_ once the
    // operation exists.
    pa_operation* op = pa_context_set_sink_mute_by_index(context, device - 1, 1, &onMuted, request.get());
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
    // Taken out of the map before done runs, so done may start another mute or remove the listener
    // without freeing the request in use.
    std::unique_ptr<MuteRequest> owned = std::move(it->second);
    self->mutes_.erase(it);
    owned->done(success != 0);
}

bool PulseAudioOutputSource::addListener(std::function<void()> onChange) {
    removeListener();
    listener_ = std::move(onChange);
    if (!connection_.open([this](pa_context* c) { connected(c); }, [this] { lost(); })) {
        listener_ = nullptr;
        return false;
    }
    return true;
}

void PulseAudioOutputSource::removeListener() {
    // Must come first: closing cancels the pending operations, whose callbacks hold pointers to
    // the requests freed below.
    connection_.close();
    listener_ = nullptr;
    mutes_.clear();
    forget();
    default_ = 0;
}

// Leaves default_ and mutes_ to the callers, as lost still needs the old default to tell whether
// it changed.
void PulseAudioOutputSource::forget() {
    sinks_.clear();
    reading_.clear();
    defaultName_.clear();
    refreshing_ = refreshAgain_ = false;
}

void PulseAudioOutputSource::connected(pa_context* c) {
    pa_context_set_subscribe_callback(c, &onEvent, this);
    if (pa_operation* op = pa_context_subscribe(
            c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
        pa_operation_unref(op);
    // Events report changes alone, so the present state has to be asked for once.
    refresh();
}

void PulseAudioOutputSource::lost() {
    // The server went away: its operations were cancelled, so a mute still pending has failed, and
    // no default output is known until the connection is back.
    auto pending = std::move(mutes_);
    // The requests are walked in a local map because a done callback may call mute or
    // removeListener, which change mutes_.
    mutes_.clear();
    forget();
    const bool changed = default_ != 0;
    default_ = 0;
    for (auto& [id, request] : pending) request->done(false);
    if (changed && listener_) listener_();
}

void PulseAudioOutputSource::onEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* data) {
    static_cast<PulseAudioOutputSource*>(data)->refresh();
}

void PulseAudioOutputSource::refresh() {
    // One query runs at a time. Events arriving meanwhile, however many, fold into a single
    // further query that refreshed starts.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    pa_context* context = connection_.ready();
    if (!context) return;
    pa_operation* op = pa_context_get_server_info(context, &onServerInfo, this);
    if (!op) return;
    pa_operation_unref(op);
    // Set only once the operation exists; a failed start would otherwise block later refreshes.
    refreshing_ = true;
}

void PulseAudioOutputSource::onServerInfo(pa_context* c, const pa_server_info* info, void* data) {
    auto* self = static_cast<PulseAudioOutputSource*>(data);
    self->defaultName_ = info && info->default_sink_name ? QString::fromUtf8(info->default_sink_name) : QString();
    self->reading_.clear();
    pa_operation* op = pa_context_get_sink_info_list(c, &onSinkInfo, self);
    if (!op) {
        // No sink callback will follow, so the flag is released here for the next event.
        self->refreshing_ = false;
        return;
    }
    pa_operation_unref(op);
}

void PulseAudioOutputSource::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* self = static_cast<PulseAudioOutputSource*>(data);
    // Positive after the last sink and negative on an error; both end the query, so refreshing_ is
    // released.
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
    // The new list replaces the old in one step, so isBuiltIn does not see a half-read one.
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
    // Told last, when default_ and sinks_ already agree, and only when the default itself changed.
    if (changed && listener_) listener_();
}

} // namespace kv
