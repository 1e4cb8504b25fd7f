// A storm in a large tree: 60 000 folders, three writers creating and deleting files for 30 s, and
// one tagged screenshot saved 10 s in. Measures the time from the save to its record on the main
// thread, and how long quitting waits for a watch that is still walking the tree.
#include "platform/ScreenCaptureTag.h"
#include "sources/CaptureFileMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace kv;

namespace {

constexpr int kOuter = 240, kInner = 250; // 60 000 folders below the top level, plus 240 and Shots
constexpr auto kStorm = std::chrono::seconds(30);
constexpr auto kSaveAt = std::chrono::seconds(10);

// Built once beside the benchmark program, on the build's disk (user extended attributes work there).
const std::string& tree() {
    static const std::string root = [] {
        const std::string r = (fs::read_symlink("/proc/self/exe").parent_path() / "bench-capture-storm").string();
        if (!fs::exists(r + "/t" + std::to_string(kOuter - 1) + "/" + std::to_string(kInner - 1))) {
            for (int i = 0; i < kOuter; ++i)
                for (int j = 0; j < kInner; ++j) fs::create_directories(r + "/t" + std::to_string(i) + "/" + std::to_string(j));
        }
        fs::create_directories(r + "/Shots");
        fs::remove(r + "/Shots/storm.png");
        return r;
    }();
    return root;
}

// A binary property list holding true.
constexpr unsigned char kTrue[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x09, 0x08, 0, 0, 0, 0, 0, 0, 1, 1,
                                   0,   0,   0,   0,   0,   0,   0,   1,   0,    0,    0, 0, 0, 0, 0, 0, 0, 0,
                                   0,   0,   0,   0,   0,   9};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench_capture_storm";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Runs the main thread's event loop for `ms` milliseconds: deliveries arrive there.
void pump(int ms) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Each writer creates, writes and deletes files in its own third of the tree, one folder after another.
void write(int writer, const std::string& root, const std::atomic<bool>& stop, std::atomic<long>& files) {
    long n = 0;
    for (int i = writer; !stop.load(std::memory_order_relaxed); i = (i + 3) % kOuter) {
        for (int j = 0; j < kInner && !stop.load(std::memory_order_relaxed); j += 25) {
            const std::string f = root + "/t" + std::to_string(i) + "/" + std::to_string(j) + "/f" + std::to_string(n++) + ".txt";
            const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            (void)::write(fd, "storm", 5);
            ::close(fd);
            ::unlink(f.c_str());
        }
    }
    files += n;
}

void BM_SaveDuringAStormIn60000Folders(benchmark::State& state) {
    app();
    const std::string root = tree();
    for (auto _ : state) {
        CaptureFileMonitor monitor;
        const QString shot = QString::fromStdString(root + "/Shots/storm.png");
        std::chrono::steady_clock::time_point saved, recorded;
        int records = 0, dropped = 0, limits = 0;
        monitor.onEvents = [&](const QList<CaptureFile>& files) {
            for (const CaptureFile& f : files)
                if (f.path == shot && records++ == 0) recorded = std::chrono::steady_clock::now();
        };
        std::vector<double> problemAt; // seconds after the start, for the report
        const auto t0 = std::chrono::steady_clock::now();
        monitor.onProblem = [&](CaptureFileMonitor::Problem p) {
            if (p == CaptureFileMonitor::Problem::dropped) ++dropped;
            if (p == CaptureFileMonitor::Problem::scanLimit) ++limits;
            problemAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        };
        if (!monitor.start(QUrl::fromLocalFile(QString::fromStdString(root)), {})) {
            state.SkipWithError("the monitor did not start");
            return;
        }
        std::atomic<bool> stop{false};
        std::atomic<long> written{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w) writers.emplace_back(write, w, std::cref(root), std::cref(stop), std::ref(written));
        const auto begun = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begun < kSaveAt) pump(50);
        // Saved as screenshot tools do: written hidden, tagged, renamed into place.
        const std::string hidden = root + "/Shots/.storm.png";
        fs::remove(root + "/Shots/storm.png");
        {
            const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            (void)::write(fd, "png bytes", 9);
            ::close(fd);
        }
        ::setxattr(hidden.c_str(), kScreenCaptureTagAttribute, kTrue, sizeof kTrue, 0);
        saved = std::chrono::steady_clock::now();
        fs::rename(hidden, root + "/Shots/storm.png");
        while (std::chrono::steady_clock::now() - begun < kStorm) pump(50);
        stop = true;
        for (auto& t : writers) t.join();
        // The last batches: until the save is reported, at most 20 s more.
        for (int i = 0; i < 400 && records == 0; ++i) pump(50);
        for (double at : problemAt) std::fprintf(stderr, "problem at %.1f s\n", at);
        state.counters["reported"] = records;
        state.counters["save_to_record_ms"] =
            records ? std::chrono::duration<double, std::milli>(recorded - saved).count() : -1.0;
        state.counters["dropped"] = dropped;
        state.counters["scan_limits"] = limits;
        state.counters["files_written"] = double(written.load());
    }
}
BENCHMARK(BM_SaveDuringAStormIn60000Folders)->Iterations(1)->Unit(benchmark::kSecond);

// Quitting while the watch still walks the whole tree: how long the main thread waits.
void BM_QuitWhileWalking60000Folders(benchmark::State& state) {
    app();
    const std::string root = tree();
    for (auto _ : state) {
        auto monitor = std::make_unique<CaptureFileMonitor>();
        monitor->start(QUrl::fromLocalFile(QString::fromStdString(root)), {});
        pump(100); // the walk is under way
        QElapsedTimer quit;
        quit.start();
        monitor.reset();
        // Only the quit is timed, not the start and the walk before it.
        state.SetIterationTime(double(quit.nsecsElapsed()) / 1e9);
        state.counters["quit_ms"] = double(quit.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_QuitWhileWalking60000Folders)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
