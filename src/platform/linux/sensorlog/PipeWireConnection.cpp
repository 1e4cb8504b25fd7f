// PipeWire's headers come first: Qt's keyword macros must not reach them.
#include <pipewire/pipewire.h>

#include "platform/linux/sensorlog/PipeWireConnection.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

namespace kv {

struct PipeWireConnection::CoreHooks {
    spa_hook listener{};
    pw_core_events events{};
};

PipeWireConnection::PipeWireConnection(Scheduler& scheduler) : scheduler_(scheduler), retry_(&scheduler) {}

PipeWireConnection::~PipeWireConnection() {
    close();
    if (pwContext_) pw_context_destroy(pwContext_);
    delete notifier_;
    if (loop_) {
        pw_loop_leave(loop_);
        pw_loop_destroy(loop_);
    }
}

bool PipeWireConnection::open(std::function<void(pw_core*)> onReady, std::function<void()> onLost,
                              std::function<void()> onRefused) {
    close();
    if (!loop_) {
        static std::once_flag initialised;
        std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
        loop_ = pw_loop_new(nullptr);
        if (!loop_) return false;
        pw_loop_enter(loop_); // the main thread is this loop's thread
        notifier_ = new QSocketNotifier(pw_loop_get_fd(loop_), QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, &context_, [this] { dispatch(); });
        pwContext_ = pw_context_new(loop_, nullptr, 0);
        if (!pwContext_) return false;
    }
    onReady_ = std::move(onReady);
    onLost_ = std::move(onLost);
    onRefused_ = std::move(onRefused);
    retryDelay_ = kFirstDelay;
    connect();
    return true;
}

void PipeWireConnection::close() {
    retry_.cancel();
    onReady_ = nullptr;
    onLost_ = nullptr;
    onRefused_ = nullptr;
    dropCore();
}

void PipeWireConnection::dispatch() {
    if (loop_) pw_loop_iterate(loop_, 0);
}

void PipeWireConnection::dropCore() {
    pendingSyncs_.clear();
    if (!core_) return;
    spa_hook_remove(&hooks_->listener);
    pw_core_disconnect(core_); // destroys every proxy still made on it
    core_ = nullptr;
    hooks_.reset();
}

void PipeWireConnection::connect() {
    dropCore();
    pw_core* core = pwContext_ ? pw_context_connect(pwContext_, nullptr, 0) : nullptr;
    if (!core) {
        // No daemon (yet): try again later, without a word.
        const Micros delay = retryDelay_;
        retryDelay_ = std::min(retryDelay_ * 2, kLongestDelay);
        retry_.after(delay, [this] { connect(); });
        if (onRefused_) onRefused_();
        return;
    }
    core_ = core;
    hooks_ = std::make_unique<CoreHooks>();
    hooks_->events.version = PW_VERSION_CORE_EVENTS;
    hooks_->events.done = [](void* self, uint32_t id, int seq) { static_cast<PipeWireConnection*>(self)->coreDone(id, seq); };
    hooks_->events.error = [](void* self, uint32_t id, int seq, int res, const char*) {
        static_cast<PipeWireConnection*>(self)->coreError(id, seq, res);
    };
    pw_core_add_listener(core_, &hooks_->listener, &hooks_->events, this);
    retryDelay_ = kFirstDelay;
    if (onReady_) onReady_(core_);
}

void PipeWireConnection::sync(std::function<void()> done) {
    if (!core_) return;
    const int seq = pw_core_sync(core_, PW_ID_CORE, 0);
    if (seq >= 0) pendingSyncs_[seq] = std::move(done);
}

void PipeWireConnection::coreDone(unsigned id, int seq) {
    if (id != PW_ID_CORE) return;
    const auto it = pendingSyncs_.find(seq);
    if (it == pendingSyncs_.end()) return;
    const std::function<void()> done = std::move(it->second);
    pendingSyncs_.erase(it);
    if (done) done();
}

void PipeWireConnection::coreError(unsigned id, int, int res) {
    // Errors on other objects (a client that left before it could be bound) are not a loss; only a
    // broken pipe on the core means the daemon is gone.
    if (id != PW_ID_CORE || res != -EPIPE || !core_) return;
    lost();
}

void PipeWireConnection::lost() {
    pendingSyncs_.clear();
    if (onLost_) onLost_();
    // The core may not be freed inside its own callback: the next turn of the loop lets it go.
    hooks_->events.done = nullptr;
    hooks_->events.error = nullptr;
    QMetaObject::invokeMethod(
        &context_,
        [core = std::exchange(core_, nullptr), hooks = std::shared_ptr<CoreHooks>(std::move(hooks_))] {
            spa_hook_remove(&hooks->listener);
            pw_core_disconnect(core);
        },
        Qt::QueuedConnection);
    const Micros delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, kLongestDelay);
    retry_.after(delay, [this] { connect(); });
}

} // namespace kv
