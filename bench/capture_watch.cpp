// Starting the recursive watch over 10 000 folders, and one capture batch of 10 000 events.
#include "platform/ScreenCaptureTag.h"
#include "platform/linux/InotifyWatcher.h"
#include "sources/CaptureBatchWorker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace kv;

namespace {

// Scratch trees live beside the benchmark program, on the build's disk (user extended attributes work
// there, unlike on some tmpfs mounts), and never in the folder the benchmark is started from.
std::string scratch(const char* name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

} // namespace

namespace {

// A tree of 100 folders holding 100 folders each, built once beside the program.
const std::string& tree() {
    static const std::string root = [] {
        const std::string r = scratch("bench-capture-tree");
        if (!fs::exists(r + "/99/99")) {
            for (int i = 0; i < 100; ++i)
                for (int j = 0; j < 100; ++j) fs::create_directories(r + "/" + std::to_string(i) + "/" + std::to_string(j));
        }
        return r;
    }();
    return root;
}

void BM_StartWatchOver10000Folders(benchmark::State& state) {
    const std::string root = tree();
    std::size_t watches = 0;
    for (auto _ : state) {
        // Only the start is timed; closing the watches again (the kernel drops 10 000 of them) is not.
        auto w = std::make_unique<InotifyWatcher>();
        const auto began = std::chrono::steady_clock::now();
        if (!w->start(root)) state.SkipWithError("inotify unavailable");
        w->watchTree();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        watches = w->watchCount();
        w.reset();
    }
    std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
    long max = 0;
    limit >> max;
    state.counters["watches"] = double(watches);
    state.counters["limit"] = double(max);
}
BENCHMARK(BM_StartWatchOver10000Folders)->UseManualTime()->Unit(benchmark::kMillisecond);

// A binary property list holding true.
constexpr unsigned char kTrue[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x09, 0x08, 0, 0, 0, 0, 0, 0, 1, 1,
                                   0,   0,   0,   0,   0,   0,   0,   1,   0,    0,    0, 0, 0, 0, 0, 0, 0, 0,
                                   0,   0,   0,   0,   0,   9};

// 10 000 events: a tenth of them tagged screenshots, the rest files of other types.
void BM_ProcessBatchOf10000Events(benchmark::State& state) {
    const std::string root = scratch("bench-capture-files");
    fs::create_directories(root);
    FileEventBatch batch;
    for (int i = 0; i < 10'000; ++i) {
        const bool shot = i % 10 == 0;
        const std::string p = root + "/f" + std::to_string(i) + (shot ? ".png" : ".txt");
        if (!fs::exists(p)) {
            std::ofstream(p) << "x";
            if (shot) ::setxattr(p.c_str(), kScreenCaptureTagAttribute, kTrue, sizeof kTrue, 0);
        }
        batch.push_back({p, FileEventFlag::itemCreated | FileEventFlag::itemIsFile});
    }
    std::size_t records = 0;
    for (auto _ : state) {
        CaptureBatchWorker worker(root, {}, [&](auto files, auto, auto) { records = files.size(); });
        worker.process(batch);
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ProcessBatchOf10000Events)->Unit(benchmark::kMillisecond);

} // namespace
