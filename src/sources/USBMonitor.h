#pragma once
// External whole disks that appear while away ("USB drive plugged in", "External drive connected").
#include "platform/Clock.h"
#include "platform/DiskSource.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class USBMonitor {
public:
    struct Report {
        QString title;
        QString detail;
        bool operator==(const Report&) const = default;
    };

    // Without a source the system's block devices are watched.
    explicit USBMonitor(std::unique_ptr<DiskSource> source = nullptr, Clock& clock = Clock::system());
    ~USBMonitor();
    USBMonitor(const USBMonitor&) = delete;
    USBMonitor& operator=(const USBMonitor&) = delete;

    // Receives each reported disk (title, detail) on the main thread.
    std::function<void(const QString& title, const QString& detail)> onDisk;

    void start();
    void stop();

    bool isRunning() const { return running_; }

    // The report for a disk description, or nullopt for disks that are not reported
    // (partitions, internal disks, disk images).
    static std::optional<Report> describe(const DiskDescription& disk);

private:
    void appeared(const std::optional<DiskDescription>& disk);

    std::unique_ptr<DiskSource> source_;
    Clock& clock_;
    bool running_ = false;
    // Disks are reported only when they appear after this moment (monotonic); never while stopped.
    std::optional<Uptime> readyAt_;
};

} // namespace kv
