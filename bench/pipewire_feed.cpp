// The log tool from a PipeWire server event to its line: a private PipeWire desktop (session bus,
// daemon, session manager) with a screen-cast source; a consumer is started and ended in turn, and the
// time from the daemon announcing the link's coming or going (seen by a registry listener of our own
// on its own thread) to the tool's line arriving in its pipe is the manual time of one iteration.
#include <pipewire/pipewire.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the source's launch arguments and the registry listener; if the two differed, the node
// would not be recognised and the run would be skipped.
const char* kSourceName = "xdpw-stream-bench";

// Watches the registry for links leaving the screen-cast node; records when each came or went.
struct LinkWatch {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    // PipeWire keeps pointers to the hook and the event table, so both must stay in place for as
    // long as the listener is registered.
    spa_hook hook{};
    pw_registry_events events{};
    // Zero until the node has been announced. The atomics are written on the loop's thread and
    // read by the benchmark's.
    std::atomic<std::uint32_t> sourceNode{0};
    std::atomic<int> links{0};
    std::atomic<std::int64_t> lastChange{0};
    // Touched only by the callbacks on the loop's thread, so it needs no lock.
    std::set<std::uint32_t> ours;

    // Connects to the daemon named by this process's environment, so Desktop::start() has to run
    // first. The loop is locked before its thread starts, which holds back every event until the
    // listener is in place. False means no connection; the destructor still cleans up.
    bool start() {
        pw_init(nullptr, nullptr);
        loop = pw_thread_loop_new("bench", nullptr);
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        pw_thread_loop_lock(loop);
        pw_thread_loop_start(loop);
        core = pw_context_connect(context, nullptr, 0);
        if (core) {
            registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
            events.version = PW_VERSION_REGISTRY_EVENTS;
            events.global = [](void* d, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
                auto* self = static_cast<LinkWatch*>(d);
                if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
                    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
                    if (name && std::strcmp(name, kSourceName) == 0) self->sourceNode = id;
                } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
                    const char* out = spa_dict_lookup(props, PW_KEY_LINK_OUTPUT_NODE);
                    // A link is counted only once the source node is known, which holds here
                    // because consumers start after the node has appeared.
                    if (out && self->sourceNode && std::strtoul(out, nullptr, 10) == self->sourceNode) {
                        self->ours.insert(id);
                        // The time is stored before the count changes, so a thread that sees the
                        // new count also reads the time belonging to it.
                        self->lastChange = Clock::now().time_since_epoch().count();
                        ++self->links;
                    }
                }
            };
            events.global_remove = [](void* d, uint32_t id) {
                auto* self = static_cast<LinkWatch*>(d);
                // A removal carries only an id, so the set tells whether it was one of the
                // source's links.
                if (self->ours.erase(id)) {
                    self->lastChange = Clock::now().time_since_epoch().count();
                    --self->links;
                }
            };
            pw_registry_add_listener(registry, &hook, &events, this);
        }
        pw_thread_loop_unlock(loop);
        return core != nullptr;
    }
    ~LinkWatch() {
        if (!loop) return;
        // The thread is stopped first, so no callback can run while the connection, the context
        // and the loop are taken down in turn.
        pw_thread_loop_stop(loop);
        if (core) pw_core_disconnect(core);
        pw_context_destroy(context);
        pw_thread_loop_destroy(loop);
    }
};

struct Desktop {
    QTemporaryDir dir{QStringLiteral("/tmp/kvpwb-XXXXXX")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> daemons;

    // The pointer stays valid for the life of the Desktop: a growing vector moves the unique_ptrs,
    // not the processes. The child gets env as it stands at the call.
    QProcess* spawn(const QString& program, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(program, args);
        p->waitForStarted(5000);
        daemons.push_back(std::move(p));
        return daemons.back().get();
    }
    // Starts each daemon once the socket it depends on exists, waiting up to 2 s for the bus (200
    // x 10 ms) and 5 s for PipeWire. The environment and the session manager's configuration are
    // written beforehand, as the children read them when they start.
    bool start() {
        const QString r = dir.path();
        env.remove("PULSE_SERVER");
        env.insert("XDG_RUNTIME_DIR", r);
        env.insert("XDG_CONFIG_HOME", r + "/config");
        env.insert("XDG_STATE_HOME", r + "/state");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + r + "/bus");
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + r + "/no-bus");
        env.insert("KESTRAVINE_LOG_DEVICES", r);
        QDir().mkpath(r + "/config/wireplumber/main.lua.d");
        QFile off(r + "/config/wireplumber/main.lua.d/90-off.lua");
        off.open(QIODevice::WriteOnly);
        off.write("alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
        off.close();
        spawn("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + r + "/bus"});
        for (int i = 0; i < 200 && !QFile::exists(r + "/bus"); ++i) ::usleep(10000);
        spawn("pipewire", {});
        for (int i = 0; i < 500 && !QFile::exists(r + "/pipewire-0"); ++i) ::usleep(10000);
        spawn("wireplumber", {});
        qputenv("XDG_RUNTIME_DIR", r.toUtf8()); // for our own registry listener
        return QFile::exists(r + "/pipewire-0");
    }
    ~Desktop() {
        // Last started, first ended: clients go before the daemons they talk to, and the folder is
        // removed only after this body has run.
        for (auto it = daemons.rbegin(); it != daemons.rend(); ++it) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
        }
    }
};

// Polls every 2 ms without running a Qt event loop; false once the time is up.
bool waitUntil(const std::function<bool()>& f, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (f()) return true;
        ::usleep(2000);
    }
    return false;
}

void BM_ScreenCastLinkToLine(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Desktop desktop;
    // Declared after the desktop, so it is destroyed first and disconnects while the daemon is
    // still running.
    LinkWatch watch;
    if (!desktop.start() || !watch.start()) {
        state.SkipWithError("no PipeWire daemon could start");
        return;
    }
    desktop.spawn("gst-launch-1.0", {"-q", "videotestsrc", "is-live=true", "!", "video/x-raw,format=BGRx,width=320,height=240,framerate=30/1",
                                     "!", "pipewiresink", "mode=provide", QStringLiteral("stream-properties=p,node.name=") + kSourceName + ",media.class=Video/Source"});
    if (!waitUntil([&] { return watch.sourceNode != 0; }, 20000)) {
        state.SkipWithError("the source did not appear");
        return;
    }
    QProcess* tool = desktop.spawn(KV_LOG_PROGRAM, {"stream", "--style", "ndjson", "--level", "default", "--predicate",
                                                    "process == \"ControlCenter\" AND eventMessage CONTAINS \"activity attributions changed\""});
    // Takes in what the tool prints on starting, so that it is not mistaken for the first
    // iteration's line.
    tool->waitForReadyRead(5000);
    tool->readAll();
    std::unique_ptr<QProcess> consumer;
    for (auto _ : state) {
        // Read before the consumer is touched, as the link may change before kill and wait return.
        // Iterations alternate: the first starts a consumer, the second ends it, and so on.
        const int before = watch.links;
        if (!consumer) {
            consumer = std::make_unique<QProcess>();
            consumer->setProcessEnvironment(desktop.env);
            consumer->setStandardErrorFile(QProcess::nullDevice());
            consumer->start("gst-launch-1.0", {"-q", "pipewiresrc", "path=" + QString::number(watch.sourceNode), "!", "video/x-raw", "!", "fakesink"});
        } else {
            consumer->kill();
            consumer->waitForFinished(5000);
            consumer.reset();
        }
        if (!waitUntil([&] { return watch.links != before; }, 20000) || !tool->waitForReadyRead(20000)) {
            state.SkipWithError("no link or no line");
            break;
        }
        // Taken before the line is read, so that reading is not part of the figure.
        const auto arrived = Clock::now().time_since_epoch().count();
        tool->readAll();
        // Both times are steady clock ticks in nanoseconds: a difference of 3 500 000 is 0.0035 s,
        // reported as 3.5 ms.
        state.SetIterationTime(double(arrived - watch.lastChange) / 1e9);
        // Let the graph settle before the next change (link states, node suspension).
        ::usleep(300000);
        // Lines printed while settling are dropped, or the next iteration would end on one of
        // them.
        tool->readAll();
    }
    // A consumer is left over when the loop breaks off after starting one; the desktop does not
    // own it, so it is ended here.
    if (consumer) {
        consumer->kill();
        consumer->waitForFinished(5000);
    }
}
// Twenty iterations make ten links coming and ten going, and the reported time is the mean over
// both.
BENCHMARK(BM_ScreenCastLinkToLine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
