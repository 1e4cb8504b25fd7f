// kestravine-log: the platform's stand-in for the system log tool's attribution stream. It takes the
// log tool's arguments, and writes one line with the current set of microphone, camera, location and
// screen-recording uses at start and one line per change of that set, until its standard output
// closes or SIGTERM. The first line waits until the sound server and PipeWire have listed what exists
// (half a second at most). It keeps nothing on disk and needs no privilege.
#include "platform/linux/sensorlog/AttributionWriter.h"
#include "platform/linux/sensorlog/CameraHolders.h"
#include "platform/linux/sensorlog/GeoClueClients.h"
#include "platform/linux/sensorlog/LogToolArguments.h"
#include "platform/linux/sensorlog/MicrophoneStreams.h"
#include "platform/linux/sensorlog/PipeWireVideoUses.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

using namespace kv;

namespace {

constexpr int kUsage = 64;
// How long the first line waits for the servers to list what exists.
constexpr int kFirstLineWaitMs = 500;

// Blocks in poll() on standard output: a pipe's write end reports an error once its reader is gone.
void watchReader(int wake) {
    pollfd p{STDOUT_FILENO, 0, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &byte, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (!isLogToolArguments(argc, argv)) {
        std::fprintf(stderr, "kestravine-log: only runs as: kestravine-log %s\n", logToolUsage().constData());
        return kUsage;
    }
    // Never outlive what started us, whatever it dies of. The application sets this before we run;
    // setting it again here covers a start by anything else.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return 0;

    // SIGTERM and SIGINT arrive through a descriptor; a closed reader shows as an error on write.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    int readerGone[2];
    if (signalFd < 0 || ::pipe2(readerGone, O_CLOEXEC) != 0) return 1;
    std::thread(watchReader, readerGone[1]).detach();

    QCoreApplication app(argc, argv);
    QSocketNotifier onSignal(signalFd, QSocketNotifier::Read);
    QObject::connect(&onSignal, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QSocketNotifier onReaderGone(readerGone[0], QSocketNotifier::Read);
    QObject::connect(&onReaderGone, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    AttributionWriter writer(STDOUT_FILENO);
    writer.onClosed = [&app] { app.quit(); };

    const QString devices = qEnvironmentVariable("KESTRAVINE_LOG_DEVICES", QStringLiteral("/dev"));
    MicrophoneStreams mic;
    CameraHolders camera(devices);
    GeoClueClients location;
    PipeWireVideoUses video;
    // The first line waits for the two servers' first lists, or until the wait is over.
    bool micListed = false, videoListed = false;
    const auto listed = [&](bool& flag) {
        flag = true;
        if (micListed && videoListed) writer.writeFirst();
    };
    mic.onChange = [&](const QList<SensorUser>& u) {
        writer.set(QStringLiteral("mic"), u);
        listed(micListed);
    };
    camera.onChange = [&](const QList<SensorUser>& u) { writer.set(QStringLiteral("cam"), u); };
    location.onChange = [&](const QList<SensorUser>& u) { writer.set(QStringLiteral("loc"), u); };
    video.onChange = [&](const QList<SensorUser>& screen, const QList<SensorUser>& cam) {
        writer.set(QStringLiteral("scr"), screen, QStringLiteral("pipewire"));
        writer.set(QStringLiteral("cam"), cam, QStringLiteral("pipewire"));
        listed(videoListed);
    };
    mic.start();
    camera.start();
    location.start();
    video.start();
    QTimer::singleShot(kFirstLineWaitMs, &writer, [&writer] { writer.writeFirst(); });

    app.exec();
    // The reader thread may still be blocked in poll(): leave without running destructors that wait.
    std::fflush(nullptr);
    ::_exit(0);
}
