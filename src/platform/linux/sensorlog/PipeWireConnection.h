#pragma once
// One connection to the PipeWire daemon on the Qt main loop that keeps itself up: when the daemon is
// not there or goes away, a new connection is tried after a back-off of 1, 2, 4, 8 s, then every 8 s,
// until the connection is closed. The daemon's loop runs on the main thread: its descriptor is watched
// by a socket notifier and the loop is run once, without waiting, whenever it is readable.
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

struct pw_context;
struct pw_core;
struct pw_loop;
class QSocketNotifier;

namespace kv {

class PipeWireConnection {
public:
    static constexpr Micros kFirstDelay = Micros(1'000'000);
    static constexpr Micros kLongestDelay = Micros(8'000'000);

    explicit PipeWireConnection(Scheduler& scheduler = Scheduler::main());
    ~PipeWireConnection();
    PipeWireConnection(const PipeWireConnection&) = delete;
    PipeWireConnection& operator=(const PipeWireConnection&) = delete;

    // Connects now and after every loss until close(). `onReady` runs each time a connection is made
    // (ask for the registry there); `onLost` each time a made connection ends (the daemon is gone):
    // every proxy made on it must be let go there, before the core goes; `onRefused` each time an
    // attempt finds no daemon. False when libpipewire cannot be set up at all.
    bool open(std::function<void(pw_core*)> onReady, std::function<void()> onLost, std::function<void()> onRefused);
    // Disconnects and stops retrying; no callback runs afterwards.
    void close();

    // Runs `done` once the daemon has handled everything asked of it so far; never after a loss.
    void sync(std::function<void()> done);

    pw_core* ready() const { return core_; }
    Micros retryDelay() const { return retryDelay_; }

private:
    struct CoreHooks;
    void connect();
    void lost();
    void dropCore();
    void dispatch();
    void coreDone(unsigned id, int seq);
    void coreError(unsigned id, int seq, int res);

    Scheduler& scheduler_;
    ScopedTimer retry_;
    QObject context_; // owns the notifier and the queued calls, which die with it
    pw_loop* loop_ = nullptr;
    pw_context* pwContext_ = nullptr;
    pw_core* core_ = nullptr;
    std::unique_ptr<CoreHooks> hooks_;
    QSocketNotifier* notifier_ = nullptr;
    Micros retryDelay_ = kFirstDelay;
    std::map<int, std::function<void()>> pendingSyncs_;
    std::function<void(pw_core*)> onReady_;
    std::function<void()> onLost_;
    std::function<void()> onRefused_;
};

} // namespace kv
