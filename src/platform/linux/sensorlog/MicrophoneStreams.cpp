// glib's headers come first: Qt's keyword macros must not reach them.
#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include "platform/linux/sensorlog/MicrophoneStreams.h"

#include <cstring>

namespace kv {

namespace {

QString prop(const pa_proplist* p, const char* key) {
    const char* v = p ? pa_proplist_gets(p, key) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

ClientAttribution attributionOf(const pa_proplist* p) {
    return attributeClient([p](const char* key) { return prop(p, key); });
}

} // namespace

MicrophoneStreams::MicrophoneStreams(Scheduler& scheduler, QString procRoot)
    : connection_(scheduler), procRoot_(std::move(procRoot)) {}

MicrophoneStreams::~MicrophoneStreams() { connection_.close(); }

void MicrophoneStreams::start() {
    if (connection_.isOpen()) return;
    // Without a server nobody records: that is known at once, and told until a server answers.
    const auto none = [this] {
        if (!told_) tell({});
    };
    if (!connection_.open([this](pa_context* c) { connected(c); }, [this] { lost(); }, none)) tell({});
}

void MicrophoneStreams::connected(pa_context* c) {
    pa_context_set_subscribe_callback(
        c, [](pa_context* ctx, pa_subscription_event_type_t t, std::uint32_t i, void* self) { onEvent(ctx, t, i, self); },
        this);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                             PA_SUBSCRIPTION_MASK_CLIENT);
    if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr)) pa_operation_unref(op);
    refreshing_ = false;
    staleSources_ = staleClients_ = staleOutputs_ = true;
    refresh();
}

void MicrophoneStreams::lost() {
    // Nobody records through a server that is gone; its streams come back with it.
    refreshing_ = false;
    tell({});
}

// Only what an event touched is listed again: sources (to know the monitors) and clients (for their
// pids) when they change, and the recording streams after either or after a change of their own.
void MicrophoneStreams::onEvent(pa_context*, int type, std::uint32_t index, void* data) {
    auto* self = static_cast<MicrophoneStreams*>(data);
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SOURCE: self->staleSources_ = true; break;
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            self->clients_.remove(index); // its streams go with their own events
            return;
        }
        self->staleClients_ = true;
        break;
    default: break;
    }
    self->staleOutputs_ = true;
    self->refresh();
}

void MicrophoneStreams::refresh() {
    if (refreshing_ || !connection_.ready()) return; // a refresh under way looks at the flags when done
    if (!staleSources_ && !staleClients_ && !staleOutputs_) return;
    refreshing_ = true;
    step();
}

void MicrophoneStreams::step() {
    pa_context* c = connection_.ready();
    pa_operation* op = nullptr;
    if (!c) {
        refreshing_ = false;
        return;
    }
    if (staleSources_) {
        staleSources_ = false;
        monitors_.clear();
        op = pa_context_get_source_info_list(c, &onSource, this);
    } else if (staleClients_) {
        staleClients_ = false;
        clients_.clear();
        op = pa_context_get_client_info_list(c, &onClient, this);
    } else {
        staleOutputs_ = false;
        streams_.clear();
        op = pa_context_get_source_output_info_list(c, &onOutput, this);
    }
    if (!op) {
        refreshing_ = false;
        return;
    }
    pa_operation_unref(op);
}

void MicrophoneStreams::onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* self = static_cast<MicrophoneStreams*>(data);
    if (eol) {
        self->step();
        return;
    }
    if (info && info->monitor_of_sink != PA_INVALID_INDEX) self->monitors_.insert(info->index);
}

void MicrophoneStreams::onClient(pa_context*, const pa_client_info* info, int eol, void* data) {
    auto* self = static_cast<MicrophoneStreams*>(data);
    if (eol) {
        self->step();
        return;
    }
    if (info) self->clients_.insert(info->index, attributionOf(info->proplist));
}

void MicrophoneStreams::onOutput(pa_context*, const pa_source_output_info* info, int eol, void* data) {
    auto* self = static_cast<MicrophoneStreams*>(data);
    if (eol) {
        self->listed();
        return;
    }
    if (!info) return;
    Stream s;
    s.corked = info->corked != 0;
    s.fromMonitor = self->monitors_.contains(info->source);
    s.peakDetect = (info->resample_method && std::strcmp(info->resample_method, "peaks") == 0)
        || prop(info->proplist, "stream.monitor") == u"true";
    const auto client = self->clients_.constFind(info->client);
    // A client the server no longer lists: the stream's own claim.
    s.client = client != self->clients_.constEnd() ? *client
                                                  : statedBy([p = info->proplist](const char* key) { return prop(p, key); });
    s.binary = withoutDeletedMark(prop(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY));
    s.name = prop(info->proplist, PA_PROP_APPLICATION_NAME);
    self->streams_.append(s);
}

void MicrophoneStreams::listed() {
    refreshing_ = false;
    QList<SensorUser> users;
    for (const Stream& s : streams_) {
        if (!counts(s)) continue;
        const SensorUser u = sensorUserOf(s.client, procRoot_, s.binary.isEmpty() ? s.name : s.binary);
        if (!users.contains(u)) users.append(u);
    }
    tell(users);
    refresh(); // whatever changed while listing
}

void MicrophoneStreams::tell(const QList<SensorUser>& users) {
    if (told_ == users) return;
    told_ = users;
    if (onChange) onChange(users);
}

} // namespace kv
