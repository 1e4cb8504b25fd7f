// glib's headers come first: Qt's keyword macros must not reach them.
#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include "platform/linux/PulseConnection.h"

#include <algorithm>

namespace kv {

PulseConnection::PulseConnection(Scheduler& scheduler) : scheduler_(scheduler), retry_(&scheduler) {}

PulseConnection::~PulseConnection() { close(); }

bool PulseConnection::open(std::function<void(pa_context*)> onReady, std::function<void()> onLost,
                           std::function<void()> onRefused) {
    close();
    loop_ = pa_glib_mainloop_new(nullptr); // the default main context, which Qt's event loop runs
    if (!loop_) return false;
    onReady_ = std::move(onReady);
    onLost_ = std::move(onLost);
    onRefused_ = std::move(onRefused);
    retryDelay_ = kFirstDelay;
    connect();
    return true;
}

void PulseConnection::close() {
    retry_.cancel();
    dropContext();
    if (loop_) pa_glib_mainloop_free(loop_);
    loop_ = nullptr;
    onReady_ = nullptr;
    onLost_ = nullptr;
    onRefused_ = nullptr;
}

void PulseConnection::dropContext() {
    if (!context_) return;
    // Disconnecting cancels every pending operation: none of their callbacks runs afterwards.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    ready_ = false;
}

void PulseConnection::connect() {
    dropContext();
    failedThisAttempt_ = false;
    context_ = pa_context_new(pa_glib_mainloop_get_api(loop_), "Kestravine");
    if (!context_) {
        failed();
        return;
    }
    pa_context_set_state_callback(context_, &onState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) failed();
}

void PulseConnection::failed() {
    // A connect that fails at once reports it twice: through the state callback and its result.
    if (failedThisAttempt_) return;
    failedThisAttempt_ = true;
    const bool wasReady = ready_;
    ready_ = false;
    // The context stays until the next attempt: it may not be freed inside its own callback.
    if (context_) pa_context_set_state_callback(context_, nullptr, nullptr);
    const Micros delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, kLongestDelay);
    retry_.reset(scheduler_.after(delay, [this] { connect(); }));
    if (wasReady && onLost_) onLost_();
    else if (!wasReady && onRefused_) onRefused_();
}

void PulseConnection::onState(pa_context* c, void* data) {
    auto* self = static_cast<PulseConnection*>(data);
    if (c != self->context_) return;
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        self->ready_ = true;
        self->retryDelay_ = kFirstDelay;
        if (self->onReady_) self->onReady_(c);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->failed();
        break;
    default: break;
    }
}

} // namespace kv
