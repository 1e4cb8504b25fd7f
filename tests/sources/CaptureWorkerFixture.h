#pragma once
// A capture worker over a real temporary folder, with virtual time and its deliveries recorded.
#include "sources/CaptureBatchWorker.h"
#include "support/ManualClock.h"
#include "support/PropertyListBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace kv::test {

// The real clock a second behind: file birth times come from the kernel's coarse clock, and a file
// saved a few milliseconds after the watch began could otherwise seem born before it.
struct LaggingClock final : Clock {
    Date now() const override { return Clock::system().now() - std::chrono::seconds(1); }
    Uptime uptime() const override { return Clock::system().uptime(); }
};

// Flag words of single-file events as the watcher reports them.
inline constexpr std::uint32_t kCreated = FileEventFlag::itemCreated | FileEventFlag::itemIsFile;
inline constexpr std::uint32_t kModified = FileEventFlag::itemModified | FileEventFlag::itemIsFile;
inline constexpr std::uint32_t kRenamed = FileEventFlag::itemRenamed | FileEventFlag::itemIsFile;

struct Delivery {
    QList<CaptureFile> files;
    CaptureFileMonitor::AccessMap access;
    std::optional<CaptureFileMonitor::Problem> problem;
};

inline void writeFile(const std::string& path, const std::string& bytes = "data") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void setTag(const std::string& path, bool value, bool xml = false) {
    const QByteArray v = xml ? xmlPlistBoolean(value) : binaryPlistBoolean(value);
    ASSERT_EQ(::setxattr(path.c_str(), kScreenCaptureTagAttribute, v.constData(), size_t(v.size()), 0), 0) << path;
}

struct CaptureWorkerTest : ::testing::Test {
    TempDir tmp;
    std::string root = std::filesystem::canonical(tmp.path().toStdString()).string();
    // A second early: file birth times come from the kernel's coarse clock and may lag the real time.
    ManualClock clock{Clock::system().now() - std::chrono::seconds(1)};
    std::vector<Delivery> deliveries;
    CaptureFileReads reads;
    std::unique_ptr<CaptureBatchWorker> worker;

    void SetUp() override { make(); }
    void make(const QList<WatchEvent>& history = {}) {
        worker = std::make_unique<CaptureBatchWorker>(
            root, history,
            [this](QList<CaptureFile> f, CaptureFileMonitor::AccessMap a, std::optional<CaptureFileMonitor::Problem> p) {
                deliveries.push_back({f, a, p});
            },
            clock, reads);
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    QString q(const std::string& rel) const { return QString::fromStdString(at(rel)); }
    // A history event of a tagged screenshot created at `rel`, as the worker is seeded with.
    WatchEvent seeded(const std::string& rel, Date start) const {
        CaptureFile f;
        f.path = q(rel);
        f.evidence = CaptureFile::kTagEvidence;
        WatchEvent e;
        e.start = start;
        e.captureFile = f;
        return e;
    }
    // Runs one batch and returns the records it delivered (none when nothing was delivered).
    QList<CaptureFile> run(const FileEventBatch& batch) {
        const std::size_t before = deliveries.size();
        worker->process(batch);
        return deliveries.size() > before ? deliveries.back().files : QList<CaptureFile>{};
    }
};

} // namespace kv::test
