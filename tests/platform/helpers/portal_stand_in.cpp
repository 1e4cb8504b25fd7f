// Stands in for the desktop portal's screen-cast hand-over: owns the portal's bus name on the session
// bus, so that the PipeWire daemon marks our connections as the portal's, opens such a connection for an
// application (argument 1: its id, possibly empty), and hands it to a consumer of the node given as
// argument 2 (gst-launch-1.0 pipewiresrc fd=N), as the portal hands the connection to the application.
// Writes the consumer's pid as one line; ends it and itself when standard input closes or on SIGTERM.
#include <pipewire/pipewire.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

volatile sig_atomic_t ending = 0;

struct Attempt {
    pw_main_loop* loop = nullptr;
    std::string access;
};

// Connects once and reads how the daemon marked the connection; the core when it is the portal's.
pw_core* portalConnection(pw_context* context, pw_main_loop* loop, const char* appId) {
    pw_properties* props = pw_properties_new("pipewire.access.portal.app_id", appId,
                                             "pipewire.access.portal.media_roles", "", nullptr);
    pw_core* core = pw_context_connect(context, props, 0);
    if (!core) return nullptr;
    Attempt attempt{loop, {}};
    static const pw_client_events events = {
        .version = PW_VERSION_CLIENT_EVENTS,
        .info =
            [](void* data, const pw_client_info* info) {
                auto* a = static_cast<Attempt*>(data);
                const char* access = spa_dict_lookup(info->props, "pipewire.access");
                a->access = access ? access : "";
                pw_main_loop_quit(a->loop);
            },
        .permissions = nullptr,
    };
    spa_hook hook{};
    pw_client_add_listener(pw_core_get_client(core), &hook, &events, &attempt);
    pw_main_loop_run(loop);
    spa_hook_remove(&hook);
    if (attempt.access == "portal") return core;
    pw_core_disconnect(core);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    struct sigaction term{};
    term.sa_handler = [](int) { ending = 1; };
    sigaction(SIGTERM, &term, nullptr);

    QCoreApplication app(argc, argv);
    const auto owned = QDBusConnection::sessionBus().interface()->registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered) return 69;

    pw_init(&argc, &argv);
    pw_main_loop* loop = pw_main_loop_new(nullptr);
    pw_context* context = pw_context_new(pw_main_loop_get_loop(loop), nullptr, 0);
    // The daemon learns the portal's pid from the bus a moment after the name is taken.
    pw_core* core = nullptr;
    for (int i = 0; i < 500 && !core && !ending; ++i) {
        core = portalConnection(context, loop, argv[1]);
        if (!core) ::usleep(20000);
    }
    if (!core) return 70;

    const int fd = pw_core_steal_fd(core);
    ::fcntl(fd, F_SETFD, 0);
    std::string fdArg = "fd=" + std::to_string(fd), pathArg = std::string("path=") + argv[2];
    const char* childArgs[] = {"gst-launch-1.0", "-q", "pipewiresrc", fdArg.c_str(), pathArg.c_str(), "!", "video/x-raw",
                               "!", "fakesink", nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "gst-launch-1.0", nullptr, nullptr, const_cast<char**>(childArgs), environ) != 0) return 71;
    ::close(fd);
    std::printf("%d\n", int(child));
    std::fflush(stdout);

    pollfd in{STDIN_FILENO, POLLIN, 0};
    char buf[256];
    int status = 0;
    while (!ending) {
        if (::waitpid(child, &status, WNOHANG) == child) return 1;
        if (::poll(&in, 1, 100) == 1 && ::read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    return 0;
}
