// The log tool stand-in from a source's change to the line in the pipe: a camera node opened or closed
// (inotify, a scan of every process's descriptors, the identity of the holder, the line written), and
// the writer alone from a changed set to the line.
#include "platform/linux/sensorlog/AttributionWriter.h"
#include "platform/linux/sensorlog/CameraHolders.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Runs the event loop until a line is in the pipe, then drains it.
void untilLine(int fd) {
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1) {
            while (::read(fd, buf, sizeof buf) == static_cast<ssize_t>(sizeof buf)) {
            }
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_CameraOpenOrCloseToLine(benchmark::State& state) {
    app();
    QTemporaryDir dev;
    const QString node = dev.filePath("video0");
    QFile(node).open(QIODevice::WriteOnly);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    kv::AttributionWriter writer(fds[1]);
    kv::CameraHolders camera(dev.path());
    camera.onChange = [&](const QList<kv::SensorUser>& u) { writer.set("cam", u); };
    camera.start();
    writer.writeNow();
    untilLine(fds[0]);
    int held = -1;
    for (auto _ : state) {
        if (held < 0) held = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC);
        else {
            ::close(held);
            held = -1;
        }
        untilLine(fds[0]);
    }
    if (held >= 0) ::close(held);
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_CameraOpenOrCloseToLine)->Unit(benchmark::kMillisecond);

void BM_ScanAllProcesses(benchmark::State& state) {
    QTemporaryDir dev;
    const QString node = dev.filePath("video0");
    QFile(node).open(QIODevice::WriteOnly);
    for (auto _ : state) benchmark::DoNotOptimize(kv::CameraHolders::holders("/proc", {node}));
}
BENCHMARK(BM_ScanAllProcesses)->Unit(benchmark::kMillisecond);

void BM_SetToLine(benchmark::State& state) {
    app();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    kv::AttributionWriter writer(fds[1]);
    writer.writeNow();
    untilLine(fds[0]);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        writer.set("mic", on ? QList<kv::SensorUser>{{"org.example.Recorder", "rec"}} : QList<kv::SensorUser>{});
        untilLine(fds[0]);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_SetToLine)->Unit(benchmark::kMicrosecond);

} // namespace
